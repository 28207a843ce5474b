#include "ui/ScriptDocument.h"

namespace Ui {

namespace {

const Json::Value* ownMember(const Json::Value& value, std::wstring_view name) {
    const Json::Object* object = value.getIf<Json::Object>();
    if (!object) return nullptr;
    const auto it = object->find(name);
    return it == object->end() ? nullptr : &it->second;
}

}  // namespace

ScriptDocument::ScriptDocument(Json::Value root)
    : m_root(std::move(root)), m_templates(this, ownMember(m_root, L"Templates")) {}

ScriptDocument parseJsonDocument(std::string_view bytes) { return ScriptDocument(Json::parse(bytes)); }

}  // namespace Ui
