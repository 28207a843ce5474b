/*
 * Checks a store of values keyed by type and name, in which each property also carries the ids of
 * its subscribers. Writes go through modify, which creates the property if needed, lets a Slot
 * function fill it and returns the subscriber list. Reads return a pointer to the stored value, or
 * null if there is none. That pointer must stay good across later writes, because a write changes
 * the stored object in place.
 */
#include "ui/ScriptPropertySet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Debug.h"
#include "platform/Trap.h"

namespace {

using Ui::ScriptPropertySet;
using Ui::ScriptValueVector;
using Ui::UiString;
namespace Slot = Ui::PropertySlot;

// Entries can be moved but not copied, and the move must not throw.
static_assert(!std::is_copy_constructible_v<ScriptPropertySet::Entry<double>>);
static_assert(std::is_nothrow_move_constructible_v<ScriptPropertySet::Entry<double>>);
// The vector of double has an id of its own, distinct from the 6 under which plain double is
// listed below.
static_assert(Ui::ScriptValueType<ScriptValueVector<double>>::id == 10006);

TEST(ScriptPropertySet, ReadsCreateNothingAndModifyCreates) {
    ScriptPropertySet set;
    EXPECT_EQ(set.getProperty<double>(L"x"), nullptr);
    EXPECT_TRUE(set.propertyMap<double>().empty());

    set.modify<double>(L"x", Slot::assign(2.5));
    // ASSERT stops the test here on null, since the next line dereferences the pointer.
    ASSERT_NE(set.getProperty<double>(L"x"), nullptr);
    EXPECT_EQ(*set.getProperty<double>(L"x"), 2.5);
    EXPECT_EQ(set.getProperty<double>(L"y"), nullptr);
    // Still one: asking for "y" must not have added an entry.
    EXPECT_EQ(set.propertyMap<double>().size(), 1u);
}

TEST(ScriptPropertySet, OneNameUnderTwoTypesIsTwoProperties) {
    ScriptPropertySet set;
    // modify returns the subscriber list by reference, so pushing an id onto it subscribes that
    // id.
    set.modify<double>(L"x", Slot::assign(1.0)).push_back(7);
    set.modify<UiString>(L"x", Slot::assign(UiString(L"one"))).push_back(8);
    EXPECT_EQ(*set.getProperty<double>(L"x"), 1.0);
    EXPECT_EQ(*set.getProperty<UiString>(L"x"), UiString(L"one"));
    EXPECT_EQ(set.onChangedIds<double>(L"x"), ScriptPropertySet::IdList{7});
    EXPECT_EQ(set.onChangedIds<UiString>(L"x"), ScriptPropertySet::IdList{8});
    // Listed under each type, by type id.
    set.modify<double>(L"a", Slot::assign(0.0));
    std::vector<std::pair<int, std::wstring>> listed;
    set.forEachProperty([&](int type, const std::wstring& name) { listed.emplace_back(type, name); });
    // Types come in ascending order and names are sorted within a type, so a precedes x under 6
    // although x was created first.
    EXPECT_EQ(listed, (std::vector<std::pair<int, std::wstring>>{{1, L"x"}, {6, L"a"}, {6, L"x"}}));
}

TEST(ScriptPropertySet, AssigningTheSameValueStillHandsOutEverySubscriber) {
    ScriptPropertySet set;
    auto& ids = set.modify<bool>(L"b", Slot::assign(true));
    ids.push_back(3);
    ids.push_back(1);
    // The write is not skipped for an equal value, and the ids keep the order of subscribing: 3, 1
    // and not 1, 3.
    EXPECT_EQ(set.modify<bool>(L"b", Slot::assign(true)), (ScriptPropertySet::IdList{3, 1}));
}

// Views and elements keep pointers to stored values: no write may replace
// the stored object.
TEST(ScriptPropertySet, StoredValueKeepsItsAddressAcrossEveryWrite) {
    ScriptPropertySet set;
    set.modify<ScriptValueVector<double>>(L"v", Slot::assign(ScriptValueVector<double>{1, 2, 3}));
    // Taken once and compared after every write below; reading through it also shows that the
    // object itself was changed.
    const auto* stored = set.getProperty<ScriptValueVector<double>>(L"v");

    set.modify<ScriptValueVector<double>>(L"v", Slot::assign(ScriptValueVector<double>{4}));
    EXPECT_EQ(set.getProperty<ScriptValueVector<double>>(L"v"), stored);
    EXPECT_EQ(*stored, ScriptValueVector<double>{4});

    // Assigning the stored vector to itself leaves it as it is.
    set.modify<ScriptValueVector<double>>(L"v", Slot::assign(*stored));
    EXPECT_EQ(*stored, ScriptValueVector<double>{4});

    // A reset empties the vector in place; it does not remove the property.
    set.modify<ScriptValueVector<double>>(L"v", Slot::reset<ScriptValueVector<double>>());
    EXPECT_EQ(set.getProperty<ScriptValueVector<double>>(L"v"), stored);
    EXPECT_TRUE(stored->empty());

    // modify takes any callable that gets the slot, and a write through Slot::store must keep the
    // address as well.
    set.modify<ScriptValueVector<double>>(L"v", [](auto& slot) { Slot::store(slot, ScriptValueVector<double>{9, 9}); });
    EXPECT_EQ(set.getProperty<ScriptValueVector<double>>(L"v"), stored);
    EXPECT_EQ(stored->size(), 2u);
}

TEST(ScriptPropertySet, ResetStoresTheDefaultOfTheType) {
    ScriptPropertySet set;
    set.modify<double>(L"n", Slot::assign(4.0));
    set.modify<UiString>(L"s", Slot::assign(UiString(12)));
    // "c" has never been written, so the reset creates it with the default 0.
    set.modify<unsigned long>(L"c", Slot::reset<unsigned long>());
    set.modify<double>(L"n", Slot::reset<double>());
    set.modify<UiString>(L"s", Slot::reset<UiString>());
    EXPECT_EQ(*set.getProperty<double>(L"n"), 0.0);
    EXPECT_EQ(*set.getProperty<UiString>(L"s"), UiString(L""));
    EXPECT_EQ(*set.getProperty<unsigned long>(L"c"), 0ul);
}

TEST(ScriptPropertySet, AFontIsWrittenWholeAndResetToTheDefaultFont) {
    ScriptPropertySet set;
    platform::LOGFONTW big{};
    big.lfHeight = -20;
    big.lfWeight = platform::FW_NORMAL;
    big.lfItalic = 1;
    std::wcscpy(big.lfFaceName, L"Courier");
    platform::LOGFONTW small{};
    small.lfHeight = -8;
    set.modify<platform::LOGFONTW>(L"f", Slot::assign(big));
    set.modify<platform::LOGFONTW>(L"f", Slot::assign(small));
    const auto* font = set.getProperty<platform::LOGFONTW>(L"f");
    // Comparing all bytes, including the unused end of the face name, would reveal any letters of
    // "Courier" left behind by the shorter write.
    EXPECT_EQ(std::memcmp(font, &small, sizeof small), 0);

    set.modify<platform::LOGFONTW>(L"f", Slot::reset<platform::LOGFONTW>());
    // Read through the pointer from before the reset, so these checks also rely on the address
    // being kept.
    EXPECT_EQ(font->lfHeight, -12);
    EXPECT_EQ(font->lfWeight, 700);
    EXPECT_EQ(font->lfCharSet, 1);
    EXPECT_EQ(font->lfPitchAndFamily, 0x20);
    EXPECT_EQ(font->lfItalic, 0);
    EXPECT_EQ(std::wstring(font->lfFaceName), L"Arial");
    // The last of the 32 characters, so the name is terminated even at the end of its array.
    EXPECT_EQ(font->lfFaceName[31], L'\0');
}

TEST(ScriptPropertySet, InitializeIfEmptyLeavesAValueAlone) {
    ScriptPropertySet set;
    set.initializeIfEmpty<double>(L"x", Slot::assign(1.0));
    // The property already has a value, so this 2.0 is dropped.
    set.initializeIfEmpty<double>(L"x", Slot::assign(2.0));
    EXPECT_EQ(*set.getProperty<double>(L"x"), 1.0);
}

TEST(ScriptPropertySet, BrokenInvariantsHalt) {
    ScriptPropertySet set;
    platform::DebugCapture capture;
    // Asking for the subscribers of an absent property halts, whereas getProperty just returns
    // null for one.
    EXPECT_THROW(set.onChangedIds<double>(L"absent"), platform::ThreadHalt);
    EXPECT_TRUE(capture.contains(L"FAILED: 'p != propertyMap.end()' == false"));

    set.entry<double>(L"empty");  // an entry that never got a value
    // An entry without a value is not the same as a missing one: reading it halts instead of
    // giving null.
    EXPECT_THROW(set.getProperty<double>(L"empty"), platform::ThreadHalt);
    EXPECT_TRUE(capture.contains(L"FAILED: 'p->second.property' == false"));
}

// Values of different types live in separate maps, so clear has to reach each of them.
TEST(ScriptPropertySet, ClearDeletesEveryProperty) {
    ScriptPropertySet set;
    set.modify<double>(L"x", Slot::assign(1.0));
    set.modify<bool>(L"y", Slot::assign(true));
    set.clear();
    EXPECT_EQ(set.getProperty<double>(L"x"), nullptr);
    EXPECT_EQ(set.getProperty<bool>(L"y"), nullptr);
}

}  // namespace
