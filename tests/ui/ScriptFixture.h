#pragma once
// A script context over UI services that write down what the script asked
// of them, and a gui.json document to read from.

#include <gtest/gtest.h>

#include <functional>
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

    void setView(const std::wstring& name) override { record(L"setView " + name); }
    void pushOverlayView(const std::wstring& name, bool newSet) override {
        record(L"pushOverlayView " + name + (newSet ? L" new" : L" same"));
    }
    void popOverlayView() override { record(L"popOverlayView"); }
    void popOverlayViewSet() override { record(L"popOverlayViewSet"); }
    void setMenuLocation(const Ui::MenuLocation& location) override { menuPlace = location; }
    Ui::MenuLocation menuLocation() const override { return menuPlace; }
    void setScreen(const std::wstring& name) override { record(L"setScreen " + name); }
    void applyResourceSet(const std::wstring& name) override {
        record(L"applyResourceSet " + name);
        if (m_context) m_context->applyResourceSet(m_document->root()[L"Resources"][L"Sets"][name]);
    }
    void userCommand(const std::wstring& name) override { record(L"userCommand " + name); }

    std::vector<std::wstring> calls;
    Ui::MenuLocation menuPlace;
    // Runs after each call was written down (a test may pop a view there).
    std::function<void(const std::wstring& call)> afterCall;

private:
    void record(const std::wstring& call) {
        calls.push_back(call);
        if (afterCall) afterCall(call);
    }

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
