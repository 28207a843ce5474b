#include "ui/ScriptContext.h"

#include <algorithm>
#include <exception>

namespace Ui {

// --- ScriptContextOnChangedConnection ---

ScriptContextOnChangedConnection::ScriptContextOnChangedConnection(ScriptContext* context, unsigned id)
    : m_context(context), m_id(id), m_lifeline(context ? context->m_lifeline : nullptr) {}

ScriptContextOnChangedConnection::ScriptContextOnChangedConnection(ScriptContextOnChangedConnection&& other) noexcept
    : m_context(other.m_context), m_id(other.m_id), m_lifeline(std::move(other.m_lifeline)) {
    other.m_context = nullptr;
}

ScriptContextOnChangedConnection& ScriptContextOnChangedConnection::operator=(ScriptContextOnChangedConnection&& other) {
    if (this != &other) {
        disconnect();
        m_context = other.m_context;
        m_id = other.m_id;
        m_lifeline = std::move(other.m_lifeline);
        other.m_context = nullptr;
    }
    return *this;
}

ScriptContextOnChangedConnection::~ScriptContextOnChangedConnection() { disconnect(); }

void ScriptContextOnChangedConnection::disconnect() {
    if (!m_context) return;
    ScriptContext* context = m_context;
    m_context = nullptr;
    if (!m_lifeline.expired()) context->removeOnChanged(m_id);
    m_lifeline.reset();
}

// --- ScriptContextFreezer ---

ScriptContextFreezer::ScriptContextFreezer(ScriptContext& context)
    : m_context(&context), m_uncaughtAtStart(std::uncaught_exceptions()) {
    m_context->freeze();
}

ScriptContextFreezer::~ScriptContextFreezer() noexcept(false) {
    if (std::uncaught_exceptions() > m_uncaughtAtStart)
        m_context->thawWithoutNotify();
    else
        m_context->thaw();
}

// --- ScriptContext ---

ScriptContext::ScriptContext(UiServices& services)
    : m_services(services), m_lifeline(std::make_shared<const bool>(true)) {}

ScriptContext::~ScriptContext() {
    // From here on no callback is called.
    m_pending.clear();
    // The context's own subscriptions end first to last while everything
    // they are attached to still exists.
    for (auto& connection : m_connections) connection.disconnect();
    m_connections.clear();
    // Subscriptions whose handles live elsewhere are dropped without
    // touching the lists they point into; their handles become inert.
    m_onChangeds.clear();
    m_lifeline.reset();
}

ScriptContextOnChangedConnection ScriptContext::registerOnChanged(Callback callback) {
    const unsigned id = m_nextCallbackId++;
    m_onChangeds[id].callback = std::move(callback);
    return ScriptContextOnChangedConnection(this, id);
}

ScriptContext::OnChangedEntry& ScriptContext::registeredEntry(const ScriptContextOnChangedConnection& connection) {
    CHECK_CONDITION(connection.connected());
    const auto o = m_onChangeds.find(connection.id());
    CHECK_CONDITION(o != m_onChangeds.end());
    return o->second;
}

void ScriptContext::queueOnChanged(const ScriptPropertySet::IdList& ids) {
    m_pending.insert(ids.begin(), ids.end());
}

void ScriptContext::adoptConnection(ScriptContextOnChangedConnection connection) {
    m_connections.push_back(std::move(connection));
}

std::wstring ScriptContext::makeAnonymousName() { return L"#" + std::to_wstring(m_anonymousCounter++); }

void ScriptContext::thaw() {
    CHECK_CONDITION(m_freezeCount > 0);
    if (--m_freezeCount != 0) return;
    const std::vector<unsigned> due(m_pending.begin(), m_pending.end());
    m_pending.clear();
    for (const unsigned id : due) {
        // Looked up when due: a subscription that ended after it was queued
        // (also one ended by an earlier callback of this loop) is skipped.
        const auto o = m_onChangeds.find(id);
        if (o == m_onChangeds.end()) continue;
        // A copy, since the callback may end its own subscription.
        const Callback callback = o->second.callback;
        if (callback) callback();
    }
}

void ScriptContext::thawWithoutNotify() {
    if (m_freezeCount > 0) --m_freezeCount;
}

void ScriptContext::removeOnChanged(unsigned id) {
    const auto o = m_onChangeds.find(id);
    CHECK_CONDITION(o != m_onChangeds.end());
    for (auto* ids : o->second.attachedLists) ids->erase(std::remove(ids->begin(), ids->end(), id), ids->end());
    m_onChangeds.erase(o);
    m_pending.erase(id);
}

void ScriptContext::reset() {
    // Moved out first, so that a disconnect that reaches back into the
    // context never sees a half-emptied list.
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto& connection : connections) connection.disconnect();
    connections.clear();
    // Subscriptions held elsewhere that are still attached to bound
    // properties forget those lists, so that ending them later touches
    // nothing that is gone.
    m_boundSet.forEachIdList([this](ScriptPropertySet::IdList& ids) { forgetIdList(ids); });
    m_boundSet.clear();
    m_anonymousCounter = 1;
    ++m_generation;
}

void ScriptContext::forgetIdList(ScriptPropertySet::IdList& ids) {
    for (const unsigned id : ids) {
        const auto o = m_onChangeds.find(id);
        if (o == m_onChangeds.end()) continue;
        auto& lists = o->second.attachedLists;
        lists.erase(std::remove(lists.begin(), lists.end(), &ids), lists.end());
    }
}

ScriptContext::Holdings ScriptContext::collect(const std::function<void()>& build) {
    Holdings holdings;
    holdings.m_generation = m_generation;
    holdings.m_firstAnonymous = m_anonymousCounter;
    const std::size_t firstConnection = m_connections.size();
    build();
    if (holdings.m_generation != m_generation) return Holdings();  // a reset took everything
    holdings.m_endAnonymous = m_anonymousCounter;
    const auto first =
        m_connections.begin() + static_cast<std::ptrdiff_t>(std::min(firstConnection, m_connections.size()));
    holdings.m_connections.assign(std::make_move_iterator(first), std::make_move_iterator(m_connections.end()));
    m_connections.erase(first, m_connections.end());
    return holdings;
}

void ScriptContext::release(Holdings holdings) {
    // Evaluators first, while the properties they are attached to exist.
    for (auto& connection : holdings.m_connections) connection.disconnect();
    if (holdings.m_generation != m_generation) return;  // their names now belong to another screen
    for (unsigned n = holdings.m_firstAnonymous; n < holdings.m_endAnonymous; ++n)
        m_boundSet.erase(L"#" + std::to_wstring(n), [this](ScriptPropertySet::IdList& ids) { forgetIdList(ids); });
}

}  // namespace Ui
