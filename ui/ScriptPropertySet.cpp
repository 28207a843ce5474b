#include "ui/ScriptPropertySet.h"

namespace Ui {

void ScriptPropertySet::forEachIdList(const std::function<void(IdList&)>& visit) {
    for (auto& [id, holder] : m_holders)
        if (holder) holder->forEachIdList(visit);
}

void ScriptPropertySet::clear() {
    for (auto& [id, holder] : m_holders) holder.reset();
}

}  // namespace Ui
