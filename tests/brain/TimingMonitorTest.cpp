#include <gtest/gtest.h>

#include "brain/TimingMonitor.h"

TEST(TimingMonitor, FirstPassShowsWholeTimesThenDeltas) {
    TimingMonitor m;
    EXPECT_EQ(m.pass({{0x20, 30, 400}, {0x10, 5, 0}, {0x30, 0, 0}}), L"(35,400){10:5,0;20:30,400;}\r\n");
    // 0x10 used nothing: no group, but it keeps its record. 0x30 ended: removed without output.
    EXPECT_EQ(m.pass({{0x10, 5, 0}, {0x20, 31, 402}}), L"(1,2){20:1,2;}\r\n");
    EXPECT_EQ(m.records().count(0x10), 1u);
    EXPECT_EQ(m.records().count(0x30), 0u);
    EXPECT_EQ(m.pass({{0x20, 31, 402}}), L"(0,0){}\r\n");
    EXPECT_EQ(m.records().count(0x10), 0u);
}

TEST(TimingMonitor, ReusedThreadIdNeverWrapsAround) {
    TimingMonitor m;
    m.pass({{0xab, 500, 900}});
    // A new thread got the same id and has used less time than the old one.
    EXPECT_EQ(m.pass({{0xab, 3, 4}}), L"(3,4){ab:3,4;}\r\n");
}
