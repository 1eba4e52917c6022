// Small value types for positions, sizes and scales.
#pragma once

namespace engine {

// Two floats with componentwise arithmetic; equality is exact, without a tolerance.
struct Vector2 {
    float x = 0;
    float y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    static Vector3 One() { return {1, 1, 1}; }
    // `t` is not clamped: from 2 to 6, 0.5 gives 4 and 1.5 gives 8.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    // Compares the floats exactly, so values reached by different arithmetic may differ by
    // rounding.
    friend bool operator==(Vector3, Vector3) = default;
};

// A position and a size; nothing here keeps width and height from being negative.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(Rect, Rect) = default;
};

} // namespace engine
