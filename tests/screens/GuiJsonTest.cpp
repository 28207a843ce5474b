// The project's gui.json against the screens: every view a state shows is
// there, a view binds only its screen's parameters, and its commands name
// screens, views and resources that exist. On a UI module fed what the
// states sent: every view and pop-up is reached, elements read each
// parameter with the type its screen sends, and every parameter sent is
// bound somewhere or listed in `deliberatelyUnused` with the reason. States
// that show a view only in some situation add that situation to
// `showEveryScreen`.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "ScreenFixture.h"
#include "support/FakeCalibrationFactor.h"
#include "support/LpmProcess.h"
#include "support/ProjectGuiJson.h"
#include "cegui/Instance.h"
#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Tick.h"
#include "platform/Utf8.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerCalibrationScreenStates.h"
#include "screens/UiManagerStates.h"
#include "ui/Json.h"
#include "ui/ScriptCommand.h"
#include "ui/ScriptError.h"
#include "ui/ScriptValueType.h"
#include "ui/ToUiModule.h"
#include "ui/UiModule.h"

namespace {

using screentest::ScreenFixture;

const Json::Value& guiJson() { return lpmtest::projectGuiJson(); }

const Json::Object& member(const wchar_t* name) {
    static const Json::Object none;
    const Json::Value* v = guiJson().find(name);
    return v && v->is<Json::Object>() ? *v->getIf<Json::Object>() : none;
}

std::string narrow(const std::wstring& text) { return platform::toUtf8(text); }

// What a view uses, its templates' included.
struct Uses {
    std::set<std::wstring> binds, resources, templates, keys;
    // Properties the view's own commands make ("SetProperty"), which it may bind.
    std::set<std::wstring> ownProperties;
    std::set<std::wstring> setScreens, setViews, overlays;
};

void collect(const Json::Value& value, Uses& uses, std::set<std::wstring>& followed) {
    if (const auto* array = value.getIf<Json::Array>()) {
        for (const auto& v : *array) collect(v, uses, followed);
        return;
    }
    const auto* object = value.getIf<Json::Object>();
    if (!object) return;
    auto text = [&](const wchar_t* name) -> const std::wstring* {
        const Json::Value* v = value.find(name);
        return v ? v->getIf<std::wstring>() : nullptr;
    };
    if (const auto* name = text(L"'Bind")) uses.binds.insert(*name);
    if (const auto* name = text(L"'Resource")) uses.resources.insert(*name);
    if (const auto* name = text(L"'Template")) {
        uses.templates.insert(*name);
        const Json::Object& templates = member(L"Templates");
        const auto t = templates.find(*name);
        if (t != templates.end() && followed.insert(*name).second) collect(t->second, uses, followed);
    }
    if (const auto* function = text(L"Function")) {
        const std::wstring* screen = text(L"ScreenName");
        const std::wstring* view = text(L"ViewName");
        if (*function == L"SetScreen" && screen) uses.setScreens.insert(*screen);
        if (*function == L"SetView" && view) uses.setViews.insert(*view);
        if (*function == L"PushOverlayView" && view) uses.overlays.insert(*view);
        if (const std::wstring* property = text(L"Name"); *function == L"SetProperty" && property)
            uses.ownProperties.insert(*property);
    }
    if (const auto* keys = value.find(L"Keys"); keys && keys->is<Json::Array>())
        for (const auto& entry : *keys->getIf<Json::Array>())
            if (const Json::Value* key = entry.find(L"Key"); key && key->is<std::wstring>())
                uses.keys.insert(*key->getIf<std::wstring>());
    for (const auto& [name, member] : *object) collect(member, uses, followed);
}

// A member of the object or of its chain of templates.
bool hasMember(const Json::Value& value, const wchar_t* name, int depth = 0) {
    if (value.find(name)) return true;
    const Json::Value* t = value.find(L"'Template");
    if (!t || !t->is<std::wstring>() || depth > 64) return false;
    const auto found = member(L"Templates").find(*t->getIf<std::wstring>());
    return found != member(L"Templates").end() && hasMember(found->second, name, depth + 1);
}

Uses usesOf(const Json::Value& view) {
    Uses uses;
    std::set<std::wstring> followed;
    collect(view, uses, followed);
    return uses;
}

std::set<std::wstring> parametersOf(Ui::Screen screen) {
    std::set<std::wstring> names;
    for (Ui::Params::Group group : Ui::Params::groupsOf(screen))
        for (const auto& row : Ui::Params::table())
            if (row.group == group) names.insert(row.name);
    return names;
}

// Keys a pop-up binds in its "Keys" that an element of a view below it (a
// view that pushes it, directly or through other pop-ups) claims: one
// press would mean two things, the pop-up's binding and what the key
// shows below. One line per finding.
std::vector<std::string> keysBoundOverClaims(const Json::Value& root) {
    const Json::Value* templatesValue = root.find(L"Templates");
    auto templateNamed = [&](const Json::Value& value) -> const Json::Value* {
        const Json::Value* name = value.find(L"'Template");
        if (!name || !name->is<std::wstring>() || !templatesValue) return nullptr;
        return templatesValue->find(*name->getIf<std::wstring>());
    };
    // Each object of a value, templates followed (each template once).
    auto forEachObject = [&](const Json::Value& top, const std::function<void(const Json::Value&)>& visit) {
        std::set<const Json::Value*> seen;
        std::function<void(const Json::Value&)> walk = [&](const Json::Value& value) {
            if (const auto* array = value.getIf<Json::Array>()) {
                for (const auto& v : *array) walk(v);
                return;
            }
            const auto* object = value.getIf<Json::Object>();
            if (!object) return;
            visit(value);
            if (const Json::Value* t = templateNamed(value); t && seen.insert(t).second) walk(*t);
            for (const auto& [name, member] : *object) walk(member);
        };
        walk(top);
    };
    auto text = [](const Json::Value& value, const wchar_t* name) -> std::wstring {
        const Json::Value* v = value.find(name);
        return v && v->is<std::wstring>() ? *v->getIf<std::wstring>() : std::wstring();
    };
    const std::map<std::wstring, unsigned> claimsByType{{L"Menubar", 0x00F}, {L"Menu", 0x1B0},     {L"Edit", 0x1F0},
                                                        {L"List", 0x1F0},    {L"Settings", 0x1F0}, {L"LCD", 0x3FF}};
    const std::wstring keyNames[] = {L"SoftKey1", L"SoftKey2", L"SoftKey3", L"SoftKey4", L"Up",
                                     L"Down",     L"Left",     L"Right",    L"Enter",    L"Power"};
    struct View {
        unsigned claims = 0;                        // by its elements
        std::map<unsigned, std::wstring> claimers;  // key bit -> element type
        std::set<std::wstring> pushes;              // the pop-ups it pushes
        std::set<std::wstring> binds;               // keys its "Keys" bind to a command
    };
    std::map<std::wstring, View> views;
    for (const wchar_t* collection : {L"Views", L"OverlayViews"}) {
        const Json::Value* all = root.find(collection);
        if (!all || !all->is<Json::Object>()) continue;
        for (const auto& [name, value] : *all->getIf<Json::Object>()) {
            View& view = views[name];
            forEachObject(value, [&](const Json::Value& object) {
                // A read-only table of one page, as the reading views' settings row, takes no key.
                const Json::Value* readOnly = object.find(L"IsReadOnly");
                const bool keyless = readOnly && readOnly->getIf<bool>() && *readOnly->getIf<bool>() &&
                                     !object.find(L"Pages") && !object.find(L"Panes");
                if (const auto type = claimsByType.find(text(object, L"Type"));
                    type != claimsByType.end() && !keyless) {
                    view.claims |= type->second;
                    for (unsigned bit = 0; bit < 10; ++bit)
                        if (type->second & (1u << bit)) view.claimers[bit] = type->first;
                }
                if (text(object, L"Function") == L"PushOverlayView") view.pushes.insert(text(object, L"ViewName"));
            });
            // The view's own "Keys", or its templates'.
            const Json::Value* keys = value.find(L"Keys");
            for (const Json::Value* t = &value; !keys && (t = templateNamed(*t));) keys = t->find(L"Keys");
            if (keys && keys->is<Json::Array>() && collection == std::wstring(L"OverlayViews"))
                for (const auto& binding : *keys->getIf<Json::Array>())
                    if (binding.find(L"Command")) view.binds.insert(text(binding, L"Key"));
        }
    }
    std::vector<std::string> findings;
    for (const auto& [below, view] : views) {
        // Every pop-up that can lie above this view.
        std::set<std::wstring> above;
        std::vector<std::wstring> next(view.pushes.begin(), view.pushes.end());
        while (!next.empty()) {
            const std::wstring name = next.back();
            next.pop_back();
            if (!above.insert(name).second) continue;
            if (const auto it = views.find(name); it != views.end())
                next.insert(next.end(), it->second.pushes.begin(), it->second.pushes.end());
        }
        for (const auto& popUp : above) {
            const auto it = views.find(popUp);
            if (it == views.end()) continue;
            for (const auto& key : it->second.binds)
                for (unsigned bit = 0; bit < 10; ++bit)
                    if (key == keyNames[bit] && (view.claims & (1u << bit)))
                        findings.push_back(narrow(popUp) + " binds " + narrow(key) + ", which the " +
                                           narrow(view.claimers.at(bit)) + " of " + narrow(below) + " below claims");
        }
    }
    return findings;
}

// Every view and overlay the states show, reached through the UiManager.
class GuiJsonScreens : public ScreenFixture {
protected:
    void showEveryScreen() {
        for (Ui::Screen s = 0; s < Ui::screenCount; ++s) request(Ui::screenName(s));
        for (std::uint16_t edition : {0, 2}) {
            setEdition(edition);
            for (std::uint32_t code = 0; code < 10; ++code) ui->showScreen(code);
            out.answers.settings = {};
            ui->showMeasurementScreen();
        }
        for (std::uint32_t mode : {2u, 4u, 5u, 10u})
            for (std::uint32_t stored : {ReadingScreen::barGraph, ReadingScreen::needle, ReadingScreen::lineGraph,
                                         ReadingScreen::numeric, ReadingScreen::passFail, ReadingScreen::pulseChart})
                for (std::uint32_t position :
                     {ReadingScreen::position, ReadingScreen::stability, ReadingScreen::absolutePosition})
                    for (bool hasPosition : {false, true}) {
                        setModes({mode});
                        ConfigurationManager::setMeasurementScreen(stored);
                        ConfigurationManager::setPositionScreen(position);
                        out.answers.hasPosition = hasPosition;
                        ui->showMeasurementScreen();
                    }
        // The log screens with a drive: the settings, the files and one of them in the viewer, and each
        // logging screen with a log that starts and ends, ends with the drive gone, or cannot start.
        setModes({2});
        out.answers.logFolder = out.answers.nextLogFileName = true;
        out.answers.logFolderText = L"\\Removable Disk\\Log Files";
        out.answers.nextLogFileNameText = L"\\Removable Disk\\Log Files\\1_01.txt";
        out.answers.logFiles = {L"1_01.txt"};
        request(L"MainMenu");  // offered once a head measures
        request(L"LogSettings");
        request(L"LogFiles");
        choose(lastScreen().get<Ui::Command>(L"OpenFile").commandId);
        for (Ui::Screen s = 0; s < Ui::screenCount; ++s) {
            for (bool starts : {true, false}) {
                out.answers.startLogging = starts;
                std::unique_ptr<UiManager::State> logging = newLoggingState(*ui, s);
                if (!logging) break;
                ui->setState(std::move(logging));
                CChannelsLog::Status ended;
                ended.driveRemoved = !starts;
                ui->loggingStatusChanged(ended);
            }
        }
        // The calibration screens of a head with its factor and a response factor: the factor
        // screen, and each step of the response calibration, a second of samples after each Next.
        lpmtest::FakeCalibrationFactor overall{1.0234, 1.0e-4}, response{1.5};
        out.answers.calibrationFactors[calThermoOverall] = &overall;
        out.answers.calibrationFactors[calResponse] = &response;
        request(L"CalibrationOptions");
        ui->setState(std::make_unique<UiManagerCalibrateFactorScreenState>(*ui, calThermoOverall));
        request(L"ResponseGetReading");
        out.answers.latestSample.status = ReadingStatus::Valid;
        std::uint64_t us = 0;
        for (int step = 0; step < 5; ++step) {
            for (auto m = sent.rbegin(); m != sent.rend(); ++m)
                if (m->find(L"ResponseCalNextCommand")) {
                    choose(m->get<Ui::Command>(L"ResponseCalNextCommand").commandId);
                    break;
                }
            for (int i = 0; i < 15; ++i) {
                us += 100'000;
                out.answers.latestSample.time = us;
                out.answers.latestSample.value = 3.0;
                ui->sampleReceived();
            }
        }
        request(L"MainMenu");  // left while the factors are still there
        out.answers.calibrationFactors = {};
        // The needle of the basic feature set.
        setEdition(0);
        setModes({2u});
        ConfigurationManager::setMeasurementScreen(1);
        ui->showMeasurementScreen();
        // The calibration-due screen after the initialisation screen.
        out.answers.instrumentCalibrationDueDate = TimeUtil::Date(2020, TimeUtil::january, 1);
        ui->showInitializationScreen();
        ui->settingsChanged();
    }
};

}  // namespace

TEST_F(GuiJsonScreens, EveryViewAStateShowsIsInGuiJson) {
    showEveryScreen();
    std::set<std::wstring> views, overlays;
    for (const auto& s : sent) {
        if (s.kind == "SetScreen") views.insert(s.screen);
        if (s.kind == "SetOverlayView") overlays.insert(s.screen);
    }
    EXPECT_TRUE(views.contains(L"Initializing") && views.contains(L"CalibrationDue") && views.contains(L"BarChart"));
    for (const auto& v : views) EXPECT_TRUE(member(L"Views").contains(v)) << "no view " << narrow(v);
    for (const auto& v : overlays) EXPECT_TRUE(member(L"OverlayViews").contains(v)) << "no overlay view " << narrow(v);
}

TEST(GuiJson, ViewsBindOnlyTheParametersOfTheirScreens) {
    // The UI's own binding, on every screen.
    const std::wstring keypadFreeze = L"KeypadFreeze";
    // Overlays are checked against the screens whose views push them (and a
    // screen's own overlay of its name, which the screen pushes itself).
    std::map<std::wstring, std::set<std::wstring>> overlayParameters;
    for (const auto& [name, view] : member(L"Views")) {
        const Ui::Screen screen = Ui::screenFromName(name);
        ASSERT_NE(screen, Ui::Screens::defaultScreen) << "a view of an unknown screen: " << narrow(name);
        const auto parameters = parametersOf(screen);
        const Uses uses = usesOf(view);
        for (const auto& bind : uses.binds)
            EXPECT_TRUE(bind == keypadFreeze || parameters.contains(bind) || uses.ownProperties.contains(bind))
                << narrow(name) << " binds " << narrow(bind) << ", which its screen does not send";
        for (const auto& overlay : uses.overlays) overlayParameters[overlay].insert(parameters.begin(), parameters.end());
    }
    std::set<std::wstring> anyScreens;
    for (const auto& row : Ui::Params::table()) anyScreens.insert(row.name);
    for (const auto& [name, view] : member(L"OverlayViews")) {
        // One that no view pushes yet may bind what any screen sends.
        const auto pushers = overlayParameters.find(name);
        auto parameters = pushers == overlayParameters.end() ? anyScreens : pushers->second;
        const Ui::Screen own = Ui::screenFromName(name);
        for (const auto& p : parametersOf(own)) parameters.insert(p);
        for (const auto& bind : usesOf(view).binds)
            EXPECT_TRUE(bind == keypadFreeze || parameters.contains(bind))
                << "overlay " << narrow(name) << " binds " << narrow(bind) << ", which no screen pushing it sends";
    }
}

TEST(GuiJson, NoPopUpBindsAKeyThatAViewBelowItClaims) {
    // A reading view's soft-key bar under a menu that binds soft key 4 to
    // close itself: the key both closes the menu and pages the bar.
    const Json::Value fixture = Json::parse(R"({
      "Templates": {"Row": {"Keys": [{"Key": "SoftKey4", "Command": {"Function": "PopOverlayView"}},
                                     {"Key": "SoftKey1"}, {"Key": "Left", "Command": {"Function": "PopOverlayView"}}]}},
      "Views": {"Reading": {"Keys": [{"Key": "Up", "Command": {"Function": "PushOverlayView", "ViewName": "Menu"}}],
                            "MenuPanelLayout": [{"Name": "Keys", "Type": "Menubar"}], "Layout": []}},
      "OverlayViews": {
        "Menu": {"'Template": "Row", "MenuPanelLayout": [], "Layout": [{"Name": "M", "Type": "Menu",
                 "Commands": [{"Caption": "More", "Function": "PushOverlayView", "ViewName": "Sub"}]}]},
        "Sub": {"Keys": [{"Key": "Enter", "Command": {"Function": "PopOverlayViewSet"}}],
                "MenuPanelLayout": [], "Layout": []}}
    })");
    EXPECT_EQ(keysBoundOverClaims(fixture),
              (std::vector<std::string>{"Sub binds Enter, which the Menu of Menu below claims",
                                        "Menu binds SoftKey4, which the Menubar of Reading below claims"}));
    for (const auto& finding : keysBoundOverClaims(guiJson())) ADD_FAILURE() << finding;
}

TEST(GuiJson, CommandsNameScreensViewsResourcesAndKeysThatExist) {
    std::set<std::wstring> resources;
    if (const Json::Value* res = guiJson().find(L"Resources"))
        if (const Json::Value* sets = res->find(L"Sets"); sets && sets->is<Json::Object>())
            for (const auto& [setName, set] : *sets->getIf<Json::Object>())
                if (const auto* members = set.getIf<Json::Object>())
                    for (const auto& [resource, value] : *members) resources.insert(resource);
    const std::set<std::wstring> keys{L"SoftKey1", L"SoftKey2", L"SoftKey3", L"SoftKey4", L"Up",
                                      L"Down",     L"Left",     L"Right",    L"Enter",    L"Power"};
    auto check = [&](const std::wstring& where, const Json::Value& view) {
        const Uses uses = usesOf(view);
        for (const auto& s : uses.setScreens)
            // "Default" asks for the reading screen; an unknown name would too, unseen.
            EXPECT_TRUE(s == L"Default" || Ui::screenFromName(s) != Ui::Screens::defaultScreen)
                << narrow(where) << ": SetScreen of an unknown screen " << narrow(s);
        for (const auto& v : uses.setViews)
            EXPECT_TRUE(member(L"Views").contains(v)) << narrow(where) << ": SetView of a missing view " << narrow(v);
        for (const auto& v : uses.overlays)
            EXPECT_TRUE(member(L"OverlayViews").contains(v)) << narrow(where) << ": no overlay " << narrow(v);
        for (const auto& r : uses.resources)
            EXPECT_TRUE(resources.contains(r)) << narrow(where) << ": no resource " << narrow(r);
        for (const auto& t : uses.templates)
            EXPECT_TRUE(member(L"Templates").contains(t)) << narrow(where) << ": no template " << narrow(t);
        for (const auto& k : uses.keys) EXPECT_TRUE(keys.contains(k)) << narrow(where) << ": no key " << narrow(k);
        EXPECT_TRUE(hasMember(view, L"Layout") && hasMember(view, L"MenuPanelLayout"))
            << narrow(where) << ": a view needs both layouts";
    };
    for (const auto& [name, view] : member(L"Views")) check(name, view);
    for (const auto& [name, view] : member(L"OverlayViews")) check(L"overlay " + name, view);
}

namespace {

// Views and overlays reachable from a view or overlay through its commands
// (PushOverlayView, SetView), itself included, transitively.
std::set<std::wstring> reachableFrom(const std::wstring& start) {
    std::set<std::wstring> seen;
    std::vector<std::wstring> next{start};
    while (!next.empty()) {
        const std::wstring name = next.back();
        next.pop_back();
        if (!seen.insert(name).second) continue;
        for (const wchar_t* collection : {L"Views", L"OverlayViews"}) {
            const auto found = member(collection).find(name);
            if (found == member(collection).end()) continue;
            const Uses uses = usesOf(found->second);
            next.insert(next.end(), uses.overlays.begin(), uses.overlays.end());
            next.insert(next.end(), uses.setViews.begin(), uses.setViews.end());
        }
    }
    return seen;
}

// The script type of a screen value, by the value's alternative.
struct ScriptType {
    int id;
    std::wstring name;
};
template <typename T>
ScriptType scriptType() {
    return {Ui::ScriptValueType<T>::id, Ui::ScriptValueType<T>::name()};
}
const std::vector<ScriptType>& typeOfValue() {
    using Ui::ScriptValueVector;
    static const std::vector<ScriptType> types{scriptType<PowerStatus>(),
                                               scriptType<Ui::UiString>(),
                                               scriptType<double>(),
                                               scriptType<ScriptValueVector<double>>(),
                                               scriptType<bool>(),
                                               scriptType<Ui::NumberFormatter>(),
                                               scriptType<Ui::ScriptCommand>(),
                                               scriptType<Ui::ScriptCommand>(),
                                               scriptType<ScriptValueVector<Ui::ScriptCommand>>(),
                                               scriptType<ScriptValueVector<Ui::UiString>>(),
                                               scriptType<CTimeStamp>()};
    static_assert(std::variant_size_v<Ui::ScreenParamValue::Value> == 11);
    return types;
}
std::wstring typeName(int id) {
    static const std::map<int, std::wstring> names = [] {
        std::map<int, std::wstring> all;
        for (const ScriptType& t :
             {scriptType<Ui::ScriptRef>(), scriptType<platform::LOGFONTW>(), scriptType<Ui::IconId>(),
              scriptType<unsigned long>(), scriptType<cegui::DrawTextFormat>()})
            all[t.id] = t.name;
        for (const ScriptType& t : typeOfValue()) all[t.id] = t.name;
        return all;
    }();
    const auto found = names.find(id % Ui::scriptVectorTypeIdBase);
    const std::wstring base = found == names.end() ? L"type " + std::to_wstring(id) : found->second;
    return id >= Ui::scriptVectorTypeIdBase ? base + L"[]" : base;
}

// What one screen sent while it was shown: each parameter's script types.
struct ShownScreen {
    std::wstring name;
    std::map<std::wstring, std::set<int>> sentTypes;
    std::set<std::wstring> overlays;  // that the state put on its view
};

// Parameters that screens send and no view shows, on purpose, and why.
struct Unused {
    std::wstring name;
    const char* reason;
};
const std::vector<Unused>& deliberatelyUnused() {
    static const std::vector<Unused> unused{
        {L"OffsetPlaceholder", "the offset's line is sized by its own text"},
        {L"ReadingWithUnitsPlaceholder", "the value and its unit are sized apart, by ReadingPlaceHolder and UnitsPlaceHolder"},
        {L"IsAverageOn", "the average's key and row name the average chosen, Off included"},
        {L"GraphTypeValue", "the graph-type menu marks the graph shown"},
        {L"GraphTypeHelps", "the graph-type menu's rows name each graph; no help line goes with them"},
        {L"IsManualMode", "the manual stop mode is the one that shows neither the duration nor the count row"},
        {L"IsFunctionMenuVisible", "the function settings screen shows which functions act, with their values"},
        {L"IsLargeSettingFont", "the settings line keeps one font size"},
    };
    return unused;
}

// The project's gui.json on a UI module run by this thread, fed every
// message the states sent in showEveryScreen, and with every overlay that a
// shown view can push put on it in turn.
class GuiJsonOnTheUi : public GuiJsonScreens {
protected:
    void SetUp() override { cegui::setInstance(platform::applicationInstance()); }

    // Replays what the states sent; `check` runs while each screen is shown,
    // with its view built and before the next screen.
    void replay(const std::function<void(const ShownScreen&)>& check, const std::function<void()>& show = {}) {
        if (show)
            show();
        else
            showEveryScreen();
        platform::FakeTick tick{1000};
        UiModule module(UiModule::OnCallingThread{});
        module.startUp();
        m_module = &module;
        std::optional<ShownScreen> shown;
        auto serve = [&] {
            try {
                module.serve(0);
            } catch (const Ui::ScriptError& e) {
                FAIL() << "gui.json fault on " << narrow(shown ? shown->name : L"?") << ": " << e.what();
            }
        };
        auto finish = [&] {
            if (shown) check(*shown);
        };
        for (const screentest::Sent& s : sent) {
            std::unique_ptr<ToUiModule::Message> message;
            if (s.kind == "SetScreen") {
                finish();
                shown = ShownScreen{s.screen, {}, {}};
                message = std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(s.screen), s.params);
            } else if (s.kind == "SetScreenParams") {
                message = std::make_unique<ToUiModule::SetScreenParams>(s.params);
            } else if (s.kind == "SetOverlayView" && shown) {
                shown->overlays.insert(s.screen);
                message = std::make_unique<ToUiModule::SetOverlayView>(Ui::screenFromName(s.screen));
            } else {
                continue;
            }
            if (shown)
                for (const auto& p : s.params) shown->sentTypes[*p.name].insert(typeOfValue().at(p.value.index()).id);
            message->sequence = s.sequence;
            module.postMessage(std::move(message));
            serve();
        }
        finish();
        m_module = nullptr;
    }

    // Each "$" property made by the views shown of a type that the screen
    // sends its parameter of that name in no value of.
    std::vector<std::string> typeFindings(const ShownScreen& shown, const std::wstring& where) const {
        std::vector<std::string> findings;
        m_module->context()->boundSet().forEachProperty([&](int type, const std::wstring& name) {
            if (name.empty() || name[0] != L'$') return;
            const auto sent = shown.sentTypes.find(name.substr(1));
            if (sent == shown.sentTypes.end() || sent->second.contains(type)) return;
            std::wstring types;
            for (int t : sent->second) types += (types.empty() ? L"" : L", ") + typeName(t);
            findings.push_back(narrow(where + L" reads " + name + L" as " + typeName(type) + L", but " + shown.name +
                                      L" sends " + types));
        });
        return findings;
    }

    UiModule* m_module = nullptr;
};

}  // namespace

TEST_F(GuiJsonOnTheUi, EveryViewAndOverlayIsShownByAStateOrReachedFromOne) {
    std::set<std::wstring> reached;
    replay([&](const ShownScreen& shown) {
        for (const auto& v : reachableFrom(shown.name)) reached.insert(v);
        for (const auto& o : shown.overlays)
            for (const auto& v : reachableFrom(o)) reached.insert(v);
    });
    for (const wchar_t* collection : {L"Views", L"OverlayViews"})
        for (const auto& [name, view] : member(collection))
            EXPECT_TRUE(reached.contains(name)) << narrow(collection) << " " << narrow(name)
                                                << ": no state shows it and no view reached from one opens it";
}

TEST_F(GuiJsonOnTheUi, ElementsReadEachParameterWithTheTypeItsScreenSends) {
    replay([&](const ShownScreen& shown) {
        for (const auto& finding : typeFindings(shown, shown.name)) ADD_FAILURE() << finding;
        // Each pop-up its view can open, on that view with its values.
        for (const auto& overlay : reachableFrom(shown.name)) {
            if (!member(L"OverlayViews").contains(overlay)) continue;
            try {
                m_module->pushOverlayView(overlay, true);
                for (const auto& finding : typeFindings(shown, L"overlay " + overlay + L" over " + shown.name))
                    ADD_FAILURE() << finding;
                m_module->popOverlayViewSet();
            } catch (const Ui::ScriptError& e) {
                ADD_FAILURE() << "overlay " << narrow(overlay) << " over " << narrow(shown.name) << ": " << e.what();
            }
        }
    });
}

TEST_F(GuiJsonOnTheUi, AParameterReadAsAnotherTypeIsFound) {
    // The initialisation screen's text taken for a flag, and for a text.
    lpmtest::TempFolder folder;
    std::ofstream(folder.path() / "gui.json") << R"({"Resources": {"StartupSets": [], "Sets": {}}, "OverlayViews": {},
      "Views": {"Initializing": {"MenuPanelLayout": [], "Layout": [
        {"Name": "A", "Type": "Text", "Text": {"'Bind": "InitializationMsg"}, "IsVisible": {"'Bind": "InitializationMsg"}}]}}})";
    platform::setAppFolder(folder.path());
    std::vector<std::string> findings;
    replay([&](const ShownScreen& shown) { findings = typeFindings(shown, shown.name); },
           [this] { ui->showMessage(L"Upgrading the module"); });
    platform::setAppFolder(LPM_SOURCE_DIR "/assets");
    EXPECT_EQ(findings, std::vector<std::string>{"Initializing reads $InitializationMsg as Bool, but Initializing sends String"});
}

TEST_F(GuiJsonOnTheUi, EveryParameterAStateSendsIsBoundOrListedAsUnused) {
    // By name: bound in a view or pop-up that some screen sending it shows.
    std::map<std::wstring, std::set<std::wstring>> unbound;  // name -> the screens sending it
    std::set<std::wstring> bound;
    replay([&](const ShownScreen& shown) {
        std::set<std::wstring> binds;
        std::set<std::wstring> views = reachableFrom(shown.name);
        for (const auto& o : shown.overlays) views.merge(reachableFrom(o));
        for (const auto& v : views)
            for (const wchar_t* collection : {L"Views", L"OverlayViews"})
                if (const auto found = member(collection).find(v); found != member(collection).end())
                    binds.merge(usesOf(found->second).binds);
        for (const auto& [name, types] : shown.sentTypes) {
            if (binds.contains(name))
                bound.insert(name);
            else
                unbound[name].insert(shown.name);
        }
    });
    for (const auto& name : bound) unbound.erase(name);
    for (const Unused& u : deliberatelyUnused())
        EXPECT_EQ(unbound.erase(u.name), 1u) << narrow(u.name) << " is listed as unused, but a view binds it or no screen sends it";
    for (const auto& [name, screens] : unbound)
        ADD_FAILURE() << narrow(name) << " is sent by " << narrow(*screens.begin()) << (screens.size() > 1 ? " and others" : "")
                      << ", but no view or pop-up they show binds it; bind it or list it as unused";
}
