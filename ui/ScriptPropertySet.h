#pragma once
// A set of named, typed script properties. The set keeps one name map per
// value type, so "X" as a number and "X" as a text are two properties. Each
// property holds its value and the ids of the change callbacks subscribed to
// it; running those callbacks is the script context's business.
//
// A stored value object lives as long as its entry: assigning, resetting or
// storing a literal writes into the object that is already there, so a
// pointer that getProperty returned stays valid until the set is cleared or
// destroyed.

#include <boost/container/vector.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/Failure.h"
#include "ui/ScriptValueType.h"

namespace Ui {

class ScriptPropertySet {
public:
    using IdList = boost::container::vector<unsigned>;

    struct BasePropertyMapHolder {
        virtual ~BasePropertyMapHolder() = default;
        virtual void forEachIdList(const std::function<void(IdList&)>& visit) = 0;
        virtual std::size_t size() const = 0;
        virtual void forEachName(const std::function<void(const std::wstring&)>& visit) const = 0;
        // Deletes the property of that name, if any, after showing visit its
        // subscriber list.
        virtual void erase(const std::wstring& name, const std::function<void(IdList&)>& visit) = 0;
    };

    template <typename T>
    struct PropertyMapHolder : BasePropertyMapHolder {
        // Move-only: the value belongs to exactly one entry.
        struct Entry {
            std::unique_ptr<T> property;  // null until the first value is stored
            IdList onChangedIds;          // in attach order, each id once
        };
        using Map = std::map<std::wstring, Entry>;

        void forEachIdList(const std::function<void(IdList&)>& visit) override {
            for (auto& [name, entry] : propertyMap) visit(entry.onChangedIds);
        }
        std::size_t size() const override { return propertyMap.size(); }
        void forEachName(const std::function<void(const std::wstring&)>& visit) const override {
            for (const auto& [name, entry] : propertyMap) visit(name);
        }
        void erase(const std::wstring& name, const std::function<void(IdList&)>& visit) override {
            const auto p = propertyMap.find(name);
            if (p == propertyMap.end()) return;
            visit(p->second.onChangedIds);
            propertyMap.erase(p);
        }

        Map propertyMap;
    };

    template <typename T>
    using Entry = typename PropertyMapHolder<T>::Entry;
    template <typename T>
    using Slot = std::unique_ptr<T>;  // the value slot that setters work on

    ScriptPropertySet() = default;
    ScriptPropertySet(const ScriptPropertySet&) = delete;
    ScriptPropertySet& operator=(const ScriptPropertySet&) = delete;

    // The name map of T; creates the holder of T on first use.
    template <typename T>
    typename PropertyMapHolder<T>::Map& propertyMap() {
        auto& holder = m_holders[ScriptValueType<T>::id];
        if (!holder) holder = std::make_unique<PropertyMapHolder<T>>();
        return static_cast<PropertyMapHolder<T>&>(*holder).propertyMap;
    }

    // Finds the entry, inserting one without value and subscribers when absent.
    template <typename T>
    Entry<T>& entry(const std::wstring& name) {
        return propertyMap<T>()[name];
    }

    // The stored value, or null when there is no property of that name.
    template <typename T>
    const T* getProperty(const std::wstring& name) {
        auto& map = propertyMap<T>();
        const auto p = map.find(name);
        if (p == map.end()) return nullptr;
        ::core::checkCondition(p->second.property != nullptr, "p->second.property", __FILE__, __LINE__);
        return p->second.property.get();
    }

    // The subscriber list of an existing property.
    template <typename T>
    IdList& onChangedIds(const std::wstring& name) {
        auto& map = propertyMap<T>();
        const auto p = map.find(name);
        ::core::checkCondition(p != map.end(), "p != propertyMap.end()", __FILE__, __LINE__);
        return p->second.onChangedIds;
    }

    // Creates the property when needed, lets the setter work on its value
    // slot and returns the subscribers to notify.
    template <typename T, typename Setter>
    IdList& modify(const std::wstring& name, Setter&& setter) {
        auto& e = entry<T>(name);
        std::forward<Setter>(setter)(e.property);
        return e.onChangedIds;
    }

    // Gives a property its first value; one that has a value is left alone.
    template <typename T, typename Initializer>
    Entry<T>& initializeIfEmpty(const std::wstring& name, Initializer&& initializer) {
        auto& e = entry<T>(name);
        if (!e.property) std::forward<Initializer>(initializer)(e.property);
        return e;
    }

    // Every subscriber list of every property, of all types.
    void forEachIdList(const std::function<void(IdList&)>& visit);

    // Deletes every property of every type.
    void clear();
    // Deletes the properties of that name, of every type; visit sees each
    // one's subscriber list first.
    void erase(const std::wstring& name, const std::function<void(IdList&)>& visit);
    // The number of properties of all types.
    std::size_t size() const;
    // Every property's type id (ScriptValueType<T>::id) and name, by type id
    // and then by name: what a view made of the names it binds.
    void forEachProperty(const std::function<void(int typeId, const std::wstring& name)>& visit) const;

private:
    std::map<int, std::unique_ptr<BasePropertyMapHolder>> m_holders;
};

// Operations on a value slot, for modify and initializeIfEmpty.
namespace PropertySlot {

// Stores a copy of value: into the stored object when there is one.
template <typename T>
auto assign(const T& value) {
    return [&value](std::unique_ptr<T>& slot) {
        if (!slot)
            slot = std::make_unique<T>(value);
        else if (slot.get() != &value)
            *slot = value;
    };
}

// Stores a value made elsewhere (a literal, a default), keeping the stored
// object when there is one.
template <typename T>
void store(std::unique_ptr<T>& slot, T&& value) {
    if (slot)
        *slot = std::move(value);
    else
        slot = std::make_unique<T>(std::move(value));
}

// Stores the default value of T.
template <typename T>
auto reset() {
    return [](std::unique_ptr<T>& slot) { store(slot, scriptDefaultValue<T>()); };
}

}  // namespace PropertySlot

}  // namespace Ui
