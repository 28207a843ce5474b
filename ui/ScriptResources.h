#pragma once
// The script's type names, as gui.json writes them in "Type" members of
// resources and of the "SetProperty" command: the twelve value types and a
// vector of each ("Number[]"). Two tables map a name to what it does: write
// a resource of that type, or create a bound property of that type. Names
// are compared exactly, letter case included.

#include <string>
#include <vector>

#include "ui/ScriptPropertySet.h"

namespace Ui {

class ScriptContext;
class ScriptRef;

struct ScriptTypeRow {
    // Writes the property of that name from the value element and returns
    // its subscribers, for the caller to queue.
    using Function = ScriptPropertySet::IdList& (*)(const std::wstring& name, const ScriptRef& value,
                                                    ScriptContext& context);
    std::wstring typeName;
    Function function;
};

// The scalar types first, then their vectors, in type-id order.
const std::vector<ScriptTypeRow>& scriptResourceTypes();
const std::vector<ScriptTypeRow>& scriptPropertyTypes();

}  // namespace Ui
