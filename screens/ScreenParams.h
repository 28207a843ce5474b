#pragma once
// The constants of every screen parameter, one namespace per group
// (Ui::Params::CalibrationDue::ContinueCommand), made from the one list in
// ScreenParamList.h, and which groups each screen sends.

#include <boost/container/vector.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CTimeStamp.h"
#include "core/PowerManager.h"
#include "screens/ScreenParam.h"
#include "ui/Screen.h"
#include "ui/UiString.h"

namespace Ui::Params {

// The value types by kind letter.
#define LPM_SCREEN_PARAM_TYPE_p ::PowerStatus
#define LPM_SCREEN_PARAM_TYPE_t ::Ui::UiString
#define LPM_SCREEN_PARAM_TYPE_n double
#define LPM_SCREEN_PARAM_TYPE_w double
#define LPM_SCREEN_PARAM_TYPE_b bool
#define LPM_SCREEN_PARAM_TYPE_c ::Ui::Command
#define LPM_SCREEN_PARAM_TYPE_o ::std::optional<::Ui::Command>
#define LPM_SCREEN_PARAM_TYPE_l ::std::vector<::Ui::Command>
#define LPM_SCREEN_PARAM_TYPE_nl ::boost::container::vector<double>
#define LPM_SCREEN_PARAM_TYPE_tl ::boost::container::vector<::Ui::UiString>
#define LPM_SCREEN_PARAM_TYPE_f ::std::function<std::wstring(double)>
#define LPM_SCREEN_PARAM_TYPE_d ::CTimeStamp

// The parameter constants; a group's namespace is reopened for each of its parameters.
#define LPM_SCREEN_PARAM_GROUP(group)
#define LPM_SCREEN_PARAM(group, name, kind) \
    namespace group { inline const ScreenParam<LPM_SCREEN_PARAM_TYPE_##kind> name{L"" #name}; }
#include "screens/ScreenParamList.h"
#undef LPM_SCREEN_PARAM
#undef LPM_SCREEN_PARAM_GROUP

enum class Group : std::uint8_t {
#define LPM_SCREEN_PARAM_GROUP(group) group,
#define LPM_SCREEN_PARAM(group, name, kind)
#include "screens/ScreenParamList.h"
#undef LPM_SCREEN_PARAM
#undef LPM_SCREEN_PARAM_GROUP
};

// The kind letters of the list (w: a number the UI writes back).
enum class Kind : std::uint8_t { p, t, n, w, b, c, o, l, nl, tl, f, d };

struct Row {
    Group group;
    const wchar_t* name;
    Kind kind;
};

// Every parameter of the list, in its order.
const std::vector<Row>& table();
// The groups whose parameters a screen's states send (none for a screen
// that no state shows).
const std::vector<Group>& groupsOf(Screen screen);
const wchar_t* groupName(Group group);
// The variant alternative that values of that kind travel in.
std::size_t valueIndex(Kind kind);

}  // namespace Ui::Params
