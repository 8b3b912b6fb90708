#pragma once
// The part of a tween that moves one value: it reads the start through a
// getter when the tween starts and writes each eased value through a setter.
// Owned by its TweenBody; the body calls it only while the tween's target is
// alive, so getters and setters may assume their object exists.

#include <functional>
#include <memory>

#include "engine/core/math.h"

namespace orin::tween {

class Tweener {
public:
    virtual ~Tweener() = default;
    // Reads the start value; with `relative` the end value is start + the
    // given end value.
    virtual void Capture(bool relative) = 0;
    // Writes the value at eased progress `eased` (0 start, 1 end; beyond for
    // overshooting eases), shifted by `increments` whole changes (incremental
    // loops).
    virtual void Apply(float eased, int increments) = 0;
};

template <class T>
struct TweenValue;  // Lerp, Add, Sub of a tweenable type

template <>
struct TweenValue<float> {
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static float Add(float a, float b) { return a + b; }
    static float Sub(float a, float b) { return a - b; }
    static float Scale(float a, float s) { return a * s; }
};

template <>
struct TweenValue<Vec2> {
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return Vec2::Lerp(a, b, t); }
    static Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
    static Vec2 Sub(Vec2 a, Vec2 b) { return a - b; }
    static Vec2 Scale(Vec2 a, float s) { return a * s; }
};

template <>
struct TweenValue<Vec3> {
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
    static Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
    static Vec3 Sub(Vec3 a, Vec3 b) { return a - b; }
    static Vec3 Scale(Vec3 a, float s) { return a * s; }
};

template <>
struct TweenValue<Color> {
    static Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
    static Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    static Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    static Color Scale(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
};

template <class T>
class PropertyTweener final : public Tweener {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    PropertyTweener(Getter getter, Setter setter, T to)
        : m_getter(std::move(getter)), m_setter(std::move(setter)), m_to(to) {}

    void Capture(bool relative) override {
        using V = TweenValue<T>;
        m_start = m_getter ? m_getter() : T{};
        m_end = relative ? V::Add(m_start, m_to) : m_to;
        m_change = V::Sub(m_end, m_start);
    }

    void Apply(float eased, int increments) override {
        using V = TweenValue<T>;
        if (!m_setter) return;
        T value = V::Lerp(m_start, m_end, eased);
        if (increments != 0) value = V::Add(value, V::Scale(m_change, static_cast<float>(increments)));
        m_setter(value);
    }

    T start() const { return m_start; }
    T end() const { return m_end; }

private:
    Getter m_getter;
    Setter m_setter;
    T m_to;
    T m_start{};
    T m_end{};
    T m_change{};
};

}  // namespace orin::tween
