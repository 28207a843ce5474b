// The reply formats of the PC protocol, byte for byte.

#include <gtest/gtest.h>

#include "pclink/PcResponses.h"

namespace {

using namespace ToPcCommsModule;
using PcResponses::format;

// Values in hundredths keep two decimals, so 105 must give 1.05 and not 1.5; the last part of
// VfResponse is padded the same way, 7 giving 07. RkResponse writes its numbers as four hex digits
// with the word count after the first: 0x10 with two words gives 0010 2 0001 ABCD.
TEST(PcResponses, EveryFormatGivesItsText) {
    // Not each reply gains a star: KpResponse, AzResponse and the plain Response pass on the text
    // they get, and AzResponse also drops one final newline, so a text ending in two keeps one.
    // RcResponse turns -1 into a bare star, while BsResponse prints it. The DiResponse case with a
    // zero byte needs its explicit length, as a plain literal would end at that zero.
    const std::pair<std::string, std::string> cases[] = {
        {format(VeResponse(L"XX", 156)), "*XX1.56"},
        {format(VeResponse(L"XX", 105)), "*XX1.05"},
        {format(VfResponse(L"XX", 156, 0)), "*XX1.56.00"},
        {format(VfResponse(L"AB", 1234, 7)), "*AB12.34.07"},
        {format(VbResponse(205)), "*2.05"},
        {format(IiResponse(L"QWER", 12345u, L"Caf\u00e9")), "*QWER 12345 Caf\xE9"},
        {format(RkResponse(std::uint16_t{0x10}, std::vector<std::uint16_t>{1, 0xABCD})), "*0010 2 0001 ABCD"},
        {format(QdResponse(TimeUtil::Date(2024, TimeUtil::march, 5))), "*03/05/2024"},
        {format(QtResponse(TimeUtil::TimeOfDay(7, 4, 59))), "*07:04"},
        {format(RcResponse(-1)), "*"},
        {format(RcResponse(0)), "*0"},
        {format(RcResponse(1)), "*1"},
        {format(BsResponse(7)), "*7"},
        {format(BsResponse(-1)), "*-1"},  // before the first battery poll
        {format(BvResponse(4095)), "*4095"},
        {format(AdResponse(-3)), "*-3"},
        {format(CvResponse(12)), "*12"},
        {format(HrprResponse(1u)), "*1"},
        {format(HrpwResponse(0u)), "*0"},
        {format(HwResponse(4000000000u)), "*4000000000"},
        {format(GeResponse(std::string("SENSOR CHANGED"))), "*SENSOR CHANGED"},
        {format(CsResponse(std::string(" STARTED"))), "* STARTED"},
        {format(DeResponse(std::string("1"))), "*1"},
        {format(DiResponse(std::string(" 230454 1266 54 500"))), "* 230454 1266 54 500"},
        {format(DiResponse(std::string("\0\xFF\n", 3))), std::string("*\0\xFF\n", 4)},
        {format(KpResponse(std::string("* 0 0 0 0 0 0 0 0 0 1"))), "* 0 0 0 0 0 0 0 0 0 1"},
        {format(Response(std::string("?PARAM ERROR"))), "?PARAM ERROR"},
        {format(AzResponse(std::string("*1.5E-3\r\n"))), "*1.5E-3\r"},
        {format(AzResponse(std::string("*OK\n\n"))), "*OK\n"},
        {format(AzResponse(std::string("*OK"))), "*OK"},
        {format(AzResponse(std::string())), ""},
        {format(AeResponse()), "*1"},
        {format(KfResponse()), "*"},
        {format(ZeResponse()), "*"},
        {format(MzResponse()), "*"},
        {format(CtResponse()), "*"},
        {format(CdResponse()), "*"},
        {format(SkResponse()), "*"},
        {format(WkResponse()), "*"},
        {format(WsResponse()), "*"},
        {format(HpResponse()), "*"},
        {format(SdResponse()), "*"},
        {format(ReResponse()), "*"},
        {PcResponses::unknownCharacters("1"), "?UC '1'"},
    };
    // EXPECT lets one run report all wrong formats, and std::string equality also compares what
    // follows an embedded zero.
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

}  // namespace
