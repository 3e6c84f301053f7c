#pragma once
// Base of everything that can be referred to by a weak reference or injected
// into a field: scene objects, components, assets and shared game records.
#include <memory>
#include <string>
#include <typeinfo>

namespace Platform {

// Shared between an object and every Ref to it; the object clears `alive`
// when it is destroyed, so references read as none from then on.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : token(std::make_shared<LifeToken>()) {}
    virtual ~Object() { token->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& Token() const { return token; }
    bool IsAlive() const { return token->alive; }

protected:
    // Marks the object dead before its memory goes (a destroy that is
    // processed now but freed later).
    void MarkDestroyed() { token->alive = false; }

private:
    std::shared_ptr<LifeToken> token;
};

// Readable class name of an object for logs and the inspector: the
// registered component or asset name where there is one.
std::string TypeNameOf(const Object& object);
std::string TypeNameOf(const std::type_info& type);

}  // namespace Platform
