#pragma once
// A script context over UI services that write down what the script asked
// of them, and a gui.json document to read from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Json.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/UiServices.h"

namespace uitest {

// Resource sets are applied for real, from the root "Resources" "Sets" of a
// document, once a context and a document are attached.
class RecordingUiServices : public Ui::UiServices {
public:
    void attach(Ui::ScriptContext& context, const Ui::ScriptDocument& document) {
        m_context = &context;
        m_document = &document;
    }

    void setView(const std::wstring& name) override { calls.push_back(L"setView " + name); }
    void pushOverlayView(const std::wstring& name, bool newSet) override {
        calls.push_back(L"pushOverlayView " + name + (newSet ? L" new" : L" same"));
    }
    void popOverlayView() override { calls.push_back(L"popOverlayView"); }
    void popOverlayViewSet() override { calls.push_back(L"popOverlayViewSet"); }
    void setMenuLocation(const Ui::MenuLocation& location) override { menuPlace = location; }
    Ui::MenuLocation menuLocation() const override { return menuPlace; }
    void setScreen(const std::wstring& name) override { calls.push_back(L"setScreen " + name); }
    void applyResourceSet(const std::wstring& name) override {
        calls.push_back(L"applyResourceSet " + name);
        if (m_context) m_context->applyResourceSet(m_document->root()[L"Resources"][L"Sets"][name]);
    }
    void userCommand(const std::wstring& name) override { calls.push_back(L"userCommand " + name); }

    std::vector<std::wstring> calls;
    Ui::MenuLocation menuPlace;

private:
    Ui::ScriptContext* m_context = nullptr;
    const Ui::ScriptDocument* m_document = nullptr;
};

class ScriptFixture : public ::testing::Test {
protected:
    RecordingUiServices services;
    Ui::ScriptContext context{services};
    std::unique_ptr<Ui::ScriptDocument> document;

    // The root of a new document, which replaces the one before.
    Ui::ScriptRef loadDocument(const std::string& json) {
        document = std::make_unique<Ui::ScriptDocument>(Json::parse(json));
        return document->root();
    }
    // The message of the ScriptError that action throws; empty for none.
    template <typename Action>
    static std::string scriptError(Action&& action) {
        try {
            action();
        } catch (const Ui::ScriptError& e) {
            return e.what();
        }
        return "";
    }
};

}  // namespace uitest
