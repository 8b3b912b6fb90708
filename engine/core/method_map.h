#pragma once
// Methods a component exposes by name: the targets of Invoke, of animation
// clip events and of GameObject::SendMessage. A component lists them once in
// Methods(MethodMap&):
//
//     void Popover::Methods(orin::MethodMap& m) {
//         m("OnAnimationEnd", &Popover::OnAnimationEnd);
//         m("PlayEffectSound", &Popover::PlayEffectSound);   // takes a string
//     }

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace orin {

class Component;

// The argument of a call by name: none, an int, a float or a string.
using MethodArg = std::variant<std::monostate, int, float, std::string>;

class MethodMap {
public:
    using Fn = std::function<void(Component&, const MethodArg&)>;

    template <class C>
    void operator()(std::string name, void (C::*fn)()) {
        Add(std::move(name), [fn](Component& self, const MethodArg&) { (static_cast<C&>(self).*fn)(); });
    }
    template <class C>
    void operator()(std::string name, void (C::*fn)(int)) {
        Add(std::move(name), [fn](Component& self, const MethodArg& a) { (static_cast<C&>(self).*fn)(AsInt(a)); });
    }
    template <class C>
    void operator()(std::string name, void (C::*fn)(float)) {
        Add(std::move(name), [fn](Component& self, const MethodArg& a) { (static_cast<C&>(self).*fn)(AsFloat(a)); });
    }
    template <class C>
    void operator()(std::string name, void (C::*fn)(const std::string&)) {
        Add(std::move(name), [fn](Component& self, const MethodArg& a) { (static_cast<C&>(self).*fn)(AsString(a)); });
    }

    const Fn* Find(std::string_view name) const {
        auto it = m_methods.find(std::string(name));
        return it == m_methods.end() ? nullptr : &it->second;
    }
    bool Empty() const { return m_methods.empty(); }

    static int AsInt(const MethodArg& a);
    static float AsFloat(const MethodArg& a);
    static std::string AsString(const MethodArg& a);

private:
    void Add(std::string name, Fn fn) { m_methods[std::move(name)] = std::move(fn); }
    std::unordered_map<std::string, Fn> m_methods;
};

}  // namespace orin
