#pragma once
// The run-time data context of the UI script: the resource set (resources of
// gui.json by their plain names) and the bound set ("$" + name for bindings
// and screen parameters, "#" + number for the hidden properties behind
// literals and expressions), change subscriptions, and the freeze that
// batches notification. The UI thread alone uses it.
//
// Notification is deferred: a set queues the property's subscribers, and
// they run once each, in registration order, when the outermost freeze ends.
// A set never compares with the old value.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Failure.h"
#include "ui/ScriptContextPropertyKey.h"
#include "ui/ScriptPropertySet.h"

namespace Ui {

class ScriptContext;
class ScriptRef;
class UiServices;

// The handle of one change subscription. Destroying or reassigning it is the
// only way a subscription ends. It is move-only; a moved-from handle is not
// connected. A handle that outlives its context becomes inert: disconnecting
// it then touches nothing.
class ScriptContextOnChangedConnection {
public:
    ScriptContextOnChangedConnection() = default;
    ScriptContextOnChangedConnection(ScriptContext* context, unsigned id);
    ScriptContextOnChangedConnection(ScriptContextOnChangedConnection&& other) noexcept;
    ScriptContextOnChangedConnection& operator=(ScriptContextOnChangedConnection&& other);
    ScriptContextOnChangedConnection(const ScriptContextOnChangedConnection&) = delete;
    ScriptContextOnChangedConnection& operator=(const ScriptContextOnChangedConnection&) = delete;
    ~ScriptContextOnChangedConnection();

    bool connected() const { return m_context != nullptr; }
    unsigned id() const { return m_id; }
    void disconnect();

private:
    ScriptContext* m_context = nullptr;
    unsigned m_id = 0;
    std::weak_ptr<const void> m_lifeline;  // expires with the context
};

// A scoped freeze: notification waits until the outermost freezer ends.
class ScriptContextFreezer {
public:
    explicit ScriptContextFreezer(ScriptContext& context);
    // Runs the due callbacks when it ends the outermost freeze; they may
    // throw (a script error ends the UI thread).
    ~ScriptContextFreezer() noexcept(false);
    ScriptContextFreezer(const ScriptContextFreezer&) = delete;
    ScriptContextFreezer& operator=(const ScriptContextFreezer&) = delete;

private:
    ScriptContext* m_context;
    int m_uncaughtAtStart;
};

class ScriptContext {
public:
    using Callback = std::function<void()>;

    // What one owner (a view layer) took from the context while it was
    // built: the hidden properties named meanwhile and the evaluators that
    // the context adopted. Handed back to release when the owner goes, they
    // do not wait for the next reset.
    class Holdings {
    public:
        Holdings() = default;
        Holdings(Holdings&&) = default;
        Holdings& operator=(Holdings&&) = default;
        std::size_t hiddenProperties() const { return m_endAnonymous - m_firstAnonymous; }

    private:
        friend class ScriptContext;
        unsigned m_generation = 0;
        unsigned m_firstAnonymous = 0;
        unsigned m_endAnonymous = 0;
        std::vector<ScriptContextOnChangedConnection> m_connections;
    };

    // One registered callback and the subscriber lists its id was put on.
    struct OnChangedEntry {
        std::vector<ScriptPropertySet::IdList*> attachedLists;
        Callback callback;
    };

    explicit ScriptContext(UiServices& services);
    // Ends the context's own subscriptions; calls no callback.
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    UiServices& services() const { return m_services; }
    ScriptPropertySet& resourceSet() { return m_resourceSet; }
    ScriptPropertySet& boundSet() { return m_boundSet; }

    // Sets the property (creating it when absent) and notifies its subscribers.
    template <typename T>
    void setProperty(const ScriptContextPropertyKey<T>& key, const T& value);
    // Gives the property the default of its type and notifies its subscribers.
    template <typename T>
    void resetProperty(const ScriptContextPropertyKey<T>& key);

    // A callback attached to no property yet (attachOnChanged adds them).
    ScriptContextOnChangedConnection registerOnChanged(Callback callback);
    // A callback attached to each key in turn: property keys or array keys.
    // It is not called now; a subscriber that needs the values reads them.
    template <typename... Keys>
    ScriptContextOnChangedConnection registerOnChanged(Callback callback, const Keys&... keys);
    template <typename Key>
    void attachOnChanged(const ScriptContextOnChangedConnection& connection, const Key& key);

    // The values of an array key, read when dereferenced.
    template <typename T>
    ScriptContextArrayProperty<T> arrayProperty(const ScriptContextArrayPropertyKey<T>& key) const {
        return ScriptContextArrayProperty<T>(key);
    }

    // Queues subscribers of a property written straight into its set.
    void queueOnChanged(const ScriptPropertySet::IdList& ids);

    // Keeps a subscription that the context itself owns (an expression's
    // evaluator) until the next reset.
    void adoptConnection(ScriptContextOnChangedConnection connection);

    // "#" and the next number: the name of a new hidden property.
    std::wstring makeAnonymousName();

    // Empties the bound set for a new screen: the context's own subscriptions
    // end, every "$" and "#" property goes, anonymous numbering restarts at 1.
    // Resources stay.
    void reset();

    // Runs build and hands back what it took (see Holdings) instead of
    // keeping it until the next reset.
    Holdings collect(const std::function<void()>& build);
    // Ends the evaluators of the holdings and deletes their hidden
    // properties. The numbering goes on: a name is never given twice, so a
    // key left over reads nothing rather than a newer property. Holdings
    // from before a reset only end their evaluators.
    void release(Holdings holdings);
    // Subscriptions of the context and its users, for tests and figures.
    std::size_t subscriptionCount() const { return m_onChangeds.size(); }

    // Expression readers: a key for the expression or literal in a member.
    template <typename T>
    ScriptContextPropertyKey<T> parseProperty(const ScriptRef& member);
    template <typename T>
    ScriptContextPropertyKey<T> parsePropertyOrDefault(const ScriptRef& member, const T& defaultValue);
    template <typename T>
    ScriptContextArrayPropertyKey<T> parseArrayProperty(const ScriptRef& member);

    // Resources: writes every resource of a resource set object, under one
    // freeze; writes one resource {"Type", "Value"}; creates or overwrites
    // the bound property "$" + name of a type named in the script.
    void applyResourceSet(const ScriptRef& set);
    void setResource(const std::wstring& name, const ScriptRef& resource);
    void createProperty(const std::wstring& name, const std::wstring& typeName, const ScriptRef& value);

    // The expression readers' internals and evaluators.
    struct TImpl;

private:
    friend class ScriptContextOnChangedConnection;
    friend class ScriptContextFreezer;

    void freeze() { ++m_freezeCount; }
    void thaw();
    // Ends a freeze while an exception unwinds: the due callbacks stay queued
    // for the next thaw instead of running during the unwinding.
    void thawWithoutNotify();
    void removeOnChanged(unsigned id);
    // Subscriptions held elsewhere that are attached to a property about to
    // go forget its subscriber list.
    void forgetIdList(ScriptPropertySet::IdList& ids);
    OnChangedEntry& registeredEntry(const ScriptContextOnChangedConnection& connection);

    template <typename T>
    void attach(OnChangedEntry& entry, unsigned id, const ScriptContextPropertyKey<T>& key);
    // An array key: the vector property, or every element key in order.
    template <typename T>
    void attach(OnChangedEntry& entry, unsigned id, const ScriptContextArrayPropertyKey<T>& key);

    ScriptPropertySet m_resourceSet;
    ScriptPropertySet m_boundSet;
    unsigned m_anonymousCounter = 1;
    unsigned m_generation = 0;  // counts resets
    std::map<unsigned, OnChangedEntry> m_onChangeds;
    unsigned m_nextCallbackId = 1;
    std::vector<ScriptContextOnChangedConnection> m_connections;
    int m_freezeCount = 0;
    std::set<unsigned> m_pending;
    UiServices& m_services;
    std::shared_ptr<const void> m_lifeline;
};

template <typename T>
void ScriptContext::setProperty(const ScriptContextPropertyKey<T>& key, const T& value) {
    CHECK_CONDITION(key.owner != nullptr);
    ScriptContextFreezer freezer(*this);
    queueOnChanged(key.owner->template modify<T>(key.name, PropertySlot::assign(value)));
}

template <typename T>
void ScriptContext::resetProperty(const ScriptContextPropertyKey<T>& key) {
    CHECK_CONDITION(key.owner != nullptr);
    ScriptContextFreezer freezer(*this);
    queueOnChanged(key.owner->template modify<T>(key.name, PropertySlot::reset<T>()));
}

template <typename... Keys>
ScriptContextOnChangedConnection ScriptContext::registerOnChanged(Callback callback, const Keys&... keys) {
    const unsigned id = m_nextCallbackId++;
    auto& entry = m_onChangeds[id];
    // The handle exists first, so that a failed attach ends the registration.
    ScriptContextOnChangedConnection connection(this, id);
    (attach(entry, id, keys), ...);
    entry.callback = std::move(callback);
    return connection;
}

template <typename Key>
void ScriptContext::attachOnChanged(const ScriptContextOnChangedConnection& connection, const Key& key) {
    attach(registeredEntry(connection), connection.id(), key);
}

template <typename T>
void ScriptContext::attach(OnChangedEntry& entry, unsigned id, const ScriptContextPropertyKey<T>& key) {
    ::core::checkCondition(key.owner != nullptr, "p != propertyMap.end()", __FILE__, __LINE__);
    auto& map = key.owner->template propertyMap<T>();
    const auto p = map.find(key.name);
    ::core::checkCondition(p != map.end(), "p != propertyMap.end()", __FILE__, __LINE__);
    auto& ids = p->second.onChangedIds;
    for (unsigned attached : ids)
        if (attached == id) return;
    ids.push_back(id);
    entry.attachedLists.push_back(&ids);
    ::core::checkCondition(p->second.property != nullptr, "p->second.property", __FILE__, __LINE__);
    ScriptValueInputs<T>::forEach(*p->second.property, [&](const auto& input) { attach(entry, id, input); });
}

template <typename T>
void ScriptContext::attach(OnChangedEntry& entry, unsigned id, const ScriptContextArrayPropertyKey<T>& key) {
    if (const auto* whole = std::get_if<0>(&key))
        attach(entry, id, *whole);
    else
        for (const auto& element : std::get<1>(key)) attach(entry, id, element);
}

}  // namespace Ui
