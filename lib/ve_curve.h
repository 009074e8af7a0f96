#pragma once
// veCurve_CubicBezier<T>: a cubic Bezier curve through values of any type that
// can be added and scaled by a float (vectors, or whole road control points
// with their frames and widths). The curve is a list of (time, value) pairs in
// time order; every three values make one segment with the next: values 0 to 3
// the first, 3 to 6 the second, and so on. Within a segment from V0 at t0 to
// V3 at t3, with u = (x - t0) / (t3 - t0):
//
//     V(x) = V0 (1 - 3u + 3u² - u³) + V1 (3u - 6u² + 3u³) + V2 (3u² - 3u³) + V3 u³
//
// Times outside the curve use the polynomial of its first or last segment, so
// the curve can be evaluated a little past its ends. Derivatives are with
// respect to time.
#include "ve_list.h"

template <typename T>
class veCurve_CubicBezier {
public:
    // Appends a value; times must not decrease. Returns its index.
    int AddValue(float time, const T& value) {
        times.Append(time);
        return values.Append(value);
    }
    int NumValues() const { return values.Num(); }
    float GetTime(int index) const { return times[index]; }
    const T& GetValue(int index) const { return values[index]; }

    // Whether the curve has a whole segment to evaluate (at least four values).
    bool IsValid() const { return values.Num() >= 4; }

    // The value and its first and second derivatives at time x. The curve must
    // be valid.
    T GetCurrentValue(float x) const { return Evaluate(x, ValueWeights); }
    T GetCurrentFirstDerivative(float x) const { return Evaluate(x, FirstDerivativeWeights); }
    T GetCurrentSecondDerivative(float x) const { return Evaluate(x, SecondDerivativeWeights); }

private:
    // Weights of V0 to V3 at u, and the power of 1 / (t3 - t0) the derivative carries.
    using Weights = int (*)(float u, float weights[4]);

    static int ValueWeights(float u, float weights[4]) {
        float u2 = u * u, u3 = u2 * u;
        weights[0] = 1 - 3 * u + 3 * u2 - u3;
        weights[1] = 3 * u - 6 * u2 + 3 * u3;
        weights[2] = 3 * u2 - 3 * u3;
        weights[3] = u3;
        return 0;
    }
    static int FirstDerivativeWeights(float u, float weights[4]) {
        float u2 = u * u;
        weights[0] = -3 + 6 * u - 3 * u2;
        weights[1] = 3 - 12 * u + 9 * u2;
        weights[2] = 6 * u - 9 * u2;
        weights[3] = 3 * u2;
        return 1;
    }
    static int SecondDerivativeWeights(float u, float weights[4]) {
        weights[0] = 6 - 6 * u;
        weights[1] = -12 + 18 * u;
        weights[2] = 6 - 18 * u;
        weights[3] = 6 * u;
        return 2;
    }

    // The first value of the segment that holds x.
    int SegmentStart(float x) const {
        int start = 0;
        while (start + 6 < values.Num() && x > times[start + 3]) start += 3;
        return start;
    }

    T Evaluate(float x, Weights weightsAt) const {
        int start = SegmentStart(x);
        float duration = times[start + 3] - times[start];
        float u = duration != 0 ? (x - times[start]) / duration : 0;
        float weights[4];
        int power = weightsAt(u, weights);
        float scale = 1;
        for (int i = 0; i < power; ++i) scale = duration != 0 ? scale / duration : 0;
        T result = values[start] * (weights[0] * scale);
        for (int i = 1; i < 4; ++i) result = result + values[start + i] * (weights[i] * scale);
        return result;
    }

    veList<float> times{4};
    veList<T> values{4};
};
