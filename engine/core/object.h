#pragma once
// Base of everything that lives in a world and can be referred to weakly:
// game objects and components. The world hands each a handle (world serial,
// slot, generation) when it is created and retires it when it is destroyed.

#include <cstdint>

namespace orin {

struct Handle {
    std::uint32_t world = 0;       // serial of the world that made it; 0 = none
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool operator==(const Handle&) const = default;
    constexpr bool IsNull() const { return world == 0; }
};

class World;

class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return m_handle; }
    // Unique among live objects of this world (a slot index, reused later).
    std::uint32_t GetInstanceID() const { return m_handle.index; }

private:
    friend class World;
    Handle m_handle;
};

}  // namespace orin
