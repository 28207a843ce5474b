/*
 * Stores the root first, because the templates handle is looked up in it and points into it.
 */
#include "ui/ScriptDocument.h"

namespace Ui {

ScriptDocument::ScriptDocument(Json::Value root)
    : m_root(std::move(root)), m_templates(this, m_root.find(L"Templates")) {}

ScriptDocument parseJsonDocument(std::string_view bytes) { return ScriptDocument(Json::parse(bytes)); }

}  // namespace Ui
