#pragma once
// The parsed gui.json: its root value and the handle of the root's
// "Templates" member (null when there is none). Handles point into the
// document, so it neither moves nor copies; it must outlive them.

#include <string_view>

#include "ui/Json.h"
#include "ui/ScriptRef.h"

namespace Ui {

class ScriptDocument {
public:
    explicit ScriptDocument(Json::Value root);
    ScriptDocument(const ScriptDocument&) = delete;
    ScriptDocument& operator=(const ScriptDocument&) = delete;

    ScriptRef root() const { return ScriptRef(this, &m_root); }
    const ScriptRef& templates() const { return m_templates; }

private:
    Json::Value m_root;
    ScriptRef m_templates;
};

// Parses the UTF-8 bytes (Json::parse) into a document. Throws Json::ParseError.
ScriptDocument parseJsonDocument(std::string_view bytes);

}  // namespace Ui
