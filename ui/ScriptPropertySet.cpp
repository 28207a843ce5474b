/*
 * Carries out the operations that span all value types, reaching each type's name map through the
 * virtual holder interface.
 */
#include "ui/ScriptPropertySet.h"

namespace Ui {

void ScriptPropertySet::forEachIdList(const std::function<void(IdList&)>& visit) {
    for (auto& [id, holder] : m_holders)
        if (holder) holder->forEachIdList(visit);
}

void ScriptPropertySet::erase(const std::wstring& name, const std::function<void(IdList&)>& visit) {
    for (auto& [id, holder] : m_holders)
        if (holder) holder->erase(name, visit);
}

std::size_t ScriptPropertySet::size() const {
    std::size_t count = 0;
    for (const auto& [id, holder] : m_holders)
        if (holder) count += holder->size();
    return count;
}

void ScriptPropertySet::forEachProperty(const std::function<void(int, const std::wstring&)>& visit) const {
    for (const auto& [id, holder] : m_holders)
        if (holder) holder->forEachName([&visit, id = id](const std::wstring& name) { visit(id, name); });
}

// Drops the holders but keeps their type ids with null pointers, which is why the other loops test
// holder. propertyMap creates a fresh holder when that type is next used.
void ScriptPropertySet::clear() {
    for (auto& [id, holder] : m_holders) holder.reset();
}

}  // namespace Ui
