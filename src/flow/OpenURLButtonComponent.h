#pragma once
// OpenURLButtonComponent: a button that opens a web page. The address is
// set in the scene; only http and https addresses are opened (see
// Platform::OpenUrl), so content cannot make the button open local things.
#include <string>

#include "platform/scene/Component.h"

namespace Arena {

class OpenURLButtonComponent : public Platform::Component {
public:
    std::string _url;

    // Listens to the clicks of the Button on the same object (an error
    // names the object when there is none).
    void OnStart() override;
    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
