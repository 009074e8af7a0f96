#!/usr/bin/env python3
"""Reference checksums of the noise generator images held by noise_generators_test.cpp.

A second implementation of the generators, written from their description
rather than from the C++ code, with every operation rounded to float32 as the
C++ code rounds it (the s-curve in double, as Perlin's noise has it). It prints
the FNV-1a checksum of the 64 x 64 image of each generator with default
parameters for seeds 1234 and 1599.

Run: python3 tests/module/surfacetree/images/noise_reference.py (a few seconds).
"""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


class WindowsRand:
    def __init__(self, seed):
        self.state = seed & 0xffffffff

    def __call__(self):
        self.state = (self.state * 214013 + 2531011) & 0xffffffff
        return (self.state >> 16) & 0x7fff


def noise_tables(seed):
    rand = WindowsRand(seed)
    p = [0] * 514
    g1 = [0.0] * 514
    g2 = [[0.0] * 2 for _ in range(514)]
    g3 = [[0.0] * 3 for _ in range(514)]
    for i in range(256):
        p[i] = i
        g1[i] = f32(((rand() % 512) - 256) / 256)
        for vector in (g2[i], g3[i]):
            for k in range(len(vector)):
                vector[k] = f32(((rand() % 512) - 256) / 256)
            squares = 0.0
            for component in vector:
                squares = f32(squares + f32(component * component))
            length = f32(math.sqrt(squares))
            if length != 0:
                vector[:] = [f32(component / length) for component in vector]
    for i in range(256):
        j = rand() & 255
        p[i], p[j] = p[j], p[i]
    for i in range(258):
        p[256 + i], g1[256 + i], g2[256 + i], g3[256 + i] = p[i], g1[i], list(g2[i]), list(g3[i])
    return p, g2


def noise2(tables, x, y):
    p, g2 = tables

    def setup(coordinate):
        t = f32(coordinate + 4096)
        whole = math.trunc(t)
        b0 = whole & 255
        r0 = f32(t - whole)
        return b0, (b0 + 1) & 255, r0, f32(r0 - 1.0)

    def s_curve(t):
        return f32(f32(t * t) * (3.0 - 2.0 * t))

    def at(rx, ry, q):
        return f32(f32(rx * q[0]) + f32(ry * q[1]))

    def lerp(t, a, b):
        return f32(a + f32(t * f32(b - a)))

    bx0, bx1, rx0, rx1 = setup(x)
    by0, by1, ry0, ry1 = setup(y)
    i, j = p[bx0], p[bx1]
    sx, sy = s_curve(rx0), s_curve(ry0)
    a = lerp(sx, at(rx0, ry0, g2[p[i + by0]]), at(rx1, ry0, g2[p[j + by0]]))
    b = lerp(sx, at(rx0, ry1, g2[p[i + by1]]), at(rx1, ry1, g2[p[j + by1]]))
    return lerp(sy, a, b)


def tiling(tables, u, v, f):
    x, y = f32(u * f), f32(v * f)
    fx, fy, xf, yf = f32(f - x), f32(f - y), f32(x - f), f32(y - f)
    t1 = f32(f32(noise2(tables, x, y) * fx) * fy)
    t2 = f32(f32(noise2(tables, xf, y) * x) * fy)
    t3 = f32(f32(noise2(tables, xf, yf) * x) * y)
    t4 = f32(f32(noise2(tables, x, yf) * fx) * y)
    return f32(f32(f32(f32(t1 + t2) + t3) + t4) / f32(f * f))


def turbulence(tables, u, v, f, resolution):
    limit = float(resolution // 12)
    total = -0.5
    while f < limit:
        total = f32(total + f32(abs(tiling(tables, u, v, f)) / f))
        f = f32(2 * f)
    return min(max(total, -1.0), 1.0)


def texel_byte(total):
    # Default bias and gain: both exponents are 1, the value is (S + 1) / 2.
    value = f32(f32(total + 1) * 0.5)
    return int(f32(-255 * value)) & 255


def layered_image(kind, seed, resolution, frequency=1.0, octaves=8, persistence=0.25, scale=2.0):
    tables = noise_tables(seed)
    inverse = f32(1.0 / resolution)
    texels = bytearray()
    for y in range(resolution):
        for x in range(resolution):
            u, v = f32(x * inverse), f32(y * inverse)
            total, f, weight = 0.0, f32(frequency), 1.0
            for _ in range(octaves):
                octave = tiling(tables, u, v, f) if kind == 'RawNoise' else turbulence(tables, u, v, f, resolution)
                total = f32(total + f32(octave * weight))
                f, weight = f32(f * scale), f32(weight * persistence)
            texels.append(texel_byte(total))
    return texels


def marble_image(seed, resolution, frequency=(1.0, 1.6), octaves=8, persistence=0.25, scale=(2.0, 1.0, 2.0)):
    tables = noise_tables(seed)
    inverse = f32(1.0 / resolution)
    pi = f32(3.1415927)
    texels = bytearray()
    for y in range(resolution):
        for x in range(resolution):
            u, v = f32(x * inverse), f32(y * inverse)
            total, a, b, weight = 0.0, f32(frequency[0]), f32(frequency[1]), 1.0
            for _ in range(octaves):
                shifted = f32(f32(turbulence(tables, u, v, a, resolution) * f32(scale[2])) + u)
                band = f32(f32(f32(math.sin(f32(f32(f32(b * 2) * pi) * shifted))) * 0.5) + 0.5)
                total = f32(total + f32(f32(f32(band * band) - 0.5) * weight))
                a, b, weight = f32(a * scale[0]), f32(b * f32(scale[1])), f32(weight * persistence)
            texels.append(texel_byte(min(max(total, -1.0), 1.0)))
    return texels


def fnv1a(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xffffffff
    return h


if __name__ == '__main__':
    # Seed 1599 draws a zero gradient, which stays zero; RawNoise meets it at 64 x 64.
    for seed in (1234, 1599):
        for name, image in (('RawNoise', layered_image('RawNoise', seed, 64)),
                            ('Rocky', layered_image('Rocky', seed, 64)),
                            ('Marble', marble_image(seed, 64))):
            print('seed %d %-8s 0x%08x' % (seed, name, fnv1a(image)))
