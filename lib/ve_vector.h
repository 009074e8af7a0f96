/*
 * Plain float tuples of two to five components, with their arithmetic defined inline. An asterisk
 * scales when the right side is a float and gives the dot product when it is another vector.
 * Indexing and the conversions to a shorter type rely on the components being consecutive floats
 * that start with x, so no other member may be declared ahead of or between them. Default
 * construction gives zeros. Equality is exact, without a tolerance, so a vector holding a NaN
 * differs even from itself.
 */
#pragma once
// Float vectors. Colours are veVec3 / veVec4 with components in 0 to 1.
#include <cmath>

struct veVec2 {
    float x = 0, y = 0;
    veVec2() = default;
    veVec2(float x, float y) : x(x), y(y) {}
    // Counts floats onward from x without a range check: i must be 0 or 1 here, and below
    // Dimension in the larger types.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    veVec2 operator+(const veVec2& o) const { return {x + o.x, y + o.y}; }
    veVec2 operator-(const veVec2& o) const { return {x - o.x, y - o.y}; }
    veVec2 operator*(float s) const { return {x * s, y * s}; }
    float operator*(const veVec2& o) const { return x * o.x + y * o.y; }
    bool operator==(const veVec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const veVec2& o) const { return !(*this == o); }
    float Length() const { return std::sqrt(x * x + y * y); }
    static constexpr int Dimension = 2;
};

struct veVec3 {
    float x = 0, y = 0, z = 0;
    veVec3() = default;
    veVec3(float x, float y, float z) : x(x), y(y), z(z) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    veVec3 operator+(const veVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    veVec3 operator-(const veVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    veVec3 operator-() const { return {-x, -y, -z}; }
    veVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float operator*(const veVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    veVec3& operator+=(const veVec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    bool operator==(const veVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const veVec3& o) const { return !(*this == o); }
    // The order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the two flips the
    // sign. The result's length is the area of the parallelogram they span.
    veVec3 Cross(const veVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Scales to unit length and returns the old length; a zero vector stays zero.
    float Normalize() {
        float length = Length();
        // Without this test a zero vector would divide 0 by 0 and fill with NaNs. (3, 4, 0)
        // returns 5 and becomes (0.6, 0.8, 0).
        if (length > 0) {
            x /= length;
            y /= length;
            z /= length;
        }
        return length;
    }
    // Refers to this object's own first two floats, not to a copy, so the reference shows later
    // changes and must not outlive the vector.
    const veVec2& ToVec2() const { return *reinterpret_cast<const veVec2*>(this); }
    static constexpr int Dimension = 3;
};

struct veVec4 {
    float x = 0, y = 0, z = 0, w = 0;
    veVec4() = default;
    veVec4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    bool operator==(const veVec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const veVec4& o) const { return !(*this == o); }
    const veVec3& ToVec3() const { return *reinterpret_cast<const veVec3*>(this); }
    const float* ToFloatPtr() const { return &x; }
    static constexpr int Dimension = 4;
};

// A point of a textured polygon: position x, y, z and texture coordinates s, t.
struct veVec5 {
    float x = 0, y = 0, z = 0, s = 0, t = 0;
    veVec5() = default;
    veVec5(float x, float y, float z, float s, float t) : x(x), y(y), z(z), s(s), t(t) {}
    veVec5(const veVec3& position, float s, float t) : x(position.x), y(position.y), z(position.z), s(s), t(t) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    bool operator==(const veVec5& o) const { return x == o.x && y == o.y && z == o.z && s == o.s && t == o.t; }
    bool operator!=(const veVec5& o) const { return !(*this == o); }
    const veVec3& ToVec3() const { return *reinterpret_cast<const veVec3*>(this); }
    // The point a fraction of the way to o, every component interpolated.
    veVec5 Lerp(const veVec5& o, float fraction) const {
        veVec5 result;
        // The fraction is not clamped: s going from 2 to 6 gives 3 at 0.25, and a fraction outside
        // 0 to 1 extrapolates.
        for (int i = 0; i < Dimension; ++i) result[i] = (*this)[i] + fraction * (o[i] - (*this)[i]);
        return result;
    }
    static constexpr int Dimension = 5;
};
