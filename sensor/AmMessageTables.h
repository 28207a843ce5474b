/*
 * Defines two X-macros: the user passes in macros of its own, and each row expands to one call of
 * them. A COMMAND row names its response class, and the row of that name in the second table gives
 * the payload the manager's handler receives, so a new command needs a row in both. Settings
 * changes take this path too: selecting a range sends WnCommand, whose row adds a head save, and
 * WnResponse comes back. The names in the rows need to be known only where a table is expanded.
 * Each row but a table's last must end in a backslash.
 */
#pragma once
// The two message families between the sensor manager and the "AM" thread,
// each as one table in slot order. Everything repetitive about them (the
// classes, the visitor slots, the AM thread's transaction handlers) is made
// from these tables.
//
// LPM_TO_AM_MODULE_MESSAGES(COMMAND, LOCAL):
//   COMMAND(Class, Word, Parameters, Response, FollowUp): one transaction of
//     the DeviceCommand word with these parameters, answered by the
//     FromAmModule response; FollowUp(parameters) gives the save that follows
//     a successful set (an empty optional for none).
//   LOCAL(Class, Payload): handled by the AM thread without a transaction.
//
// LPM_FROM_AM_MODULE_MESSAGES(X):
//   X(Class, Payload): a response (the word's result record), a failure or
//     stream data.

#define LPM_TO_AM_MODULE_MESSAGES(COMMAND, LOCAL)                                                          \
    COMMAND(HrdnCommand, Hrdn, DeviceCommand::Hrdn::Parameters, HrdnResponse, DeviceCommand::noFollowUp)    \
    COMMAND(RqCommand, Rq, DeviceCommand::Rq::Parameters, RqResponse, DeviceCommand::noFollowUp)            \
    COMMAND(CqCommand, Cq, DeviceCommand::Cq::Parameters, CqResponse, DeviceCommand::noFollowUp)            \
    COMMAND(DsCommand, Ds, DeviceCommand::Ds::Parameters, DsResponse, DeviceCommand::instrumentSaveFollowUp) \
    COMMAND(XpCommand, Xp, DeviceCommand::Xp::Parameters, XpResponse, DeviceCommand::noFollowUp)            \
    LOCAL(SetAMPower, ToAmModule::Flag)                                                                     \
    LOCAL(PowerOffAndOn, ToAmModule::NoPayload)                                                             \
    COMMAND(HcCommand, Hc, DeviceCommand::Hc::Parameters, HcResponse, DeviceCommand::noFollowUp)            \
    COMMAND(IcCommand, Ic, DeviceCommand::Ic::Parameters, IcResponse, DeviceCommand::noFollowUp)            \
    LOCAL(StartStreamData, ToAmModule::StreamSession)                                                       \
    LOCAL(StopStreamData, ToAmModule::NoPayload)                                                            \
    COMMAND(SoCommand, So, DeviceCommand::So::Parameters, SoResponse, DeviceCommand::noFollowUp)            \
    LOCAL(PcControlMode, ToAmModule::Flag)                                                                  \
    LOCAL(PcContinuousSendMode, ToAmModule::Flag)                                                           \
    LOCAL(DefaultStreamMode, ToAmModule::Flag)                                                              \
    COMMAND(Dc1Command, Dc, ToAmModule::Dc1Parameters, Dc1Response, DeviceCommand::noFollowUp)              \
    COMMAND(Dc0Command, Dc, ToAmModule::Dc0Parameters, Dc0Response, DeviceCommand::noFollowUp)              \
    COMMAND(HrrlCommand, Hrrl, DeviceCommand::Hrrl::Parameters, HrrlResponse, DeviceCommand::noFollowUp)    \
    COMMAND(AdCommand, Ad, DeviceCommand::Ad::Parameters, AdResponse, DeviceCommand::noFollowUp)            \
    COMMAND(SrCommand, Sr, DeviceCommand::Sr::Parameters, SrResponse, DeviceCommand::noFollowUp)            \
    COMMAND(SaCommand, Sa, DeviceCommand::Sa::Parameters, SaResponse, DeviceCommand::noFollowUp)            \
    COMMAND(RrCommand, Rr, DeviceCommand::Rr::Parameters, RrResponse, DeviceCommand::noFollowUp)            \
    COMMAND(WrCommand, Wr, DeviceCommand::Wr::Parameters, WrResponse, DeviceCommand::noFollowUp)            \
    COMMAND(GeCommand, Ge, DeviceCommand::Ge::Parameters, GeResponse, DeviceCommand::noFollowUp)            \
    COMMAND(ZsCommand, Zs, DeviceCommand::Zs::Parameters, ZsResponse, DeviceCommand::noFollowUp)            \
    COMMAND(ZqCommand, Zq, DeviceCommand::Zq::Parameters, ZqResponse, DeviceCommand::noFollowUp)            \
    COMMAND(ZeCommand, Ze, DeviceCommand::Ze::Parameters, ZeResponse, DeviceCommand::noFollowUp)            \
    COMMAND(ZaCommand, Za, DeviceCommand::Za::Parameters, ZaResponse, DeviceCommand::noFollowUp)            \
    COMMAND(BqCommand, Bq, DeviceCommand::Bq::Parameters, BqResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(QpCommand, Qp, DeviceCommand::Qp::Parameters, QpResponse, DeviceCommand::noFollowUp)            \
    COMMAND(Bi5Command, Bi5, DeviceCommand::Bi5::Parameters, Bi5Response, DeviceCommand::noFollowUp)        \
    COMMAND(Bi2Command, Bi2, DeviceCommand::Bi2::Parameters, Bi2Response, DeviceCommand::noFollowUp)        \
    COMMAND(SiCommand, Si, DeviceCommand::Si::Parameters, SiResponse, DeviceCommand::noFollowUp)            \
    COMMAND(AqCommand, Aq, DeviceCommand::Aq::Parameters, AqResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(AAPcCommand, Aapc, DeviceCommand::Aapc::Parameters, AAPcResponse, DeviceCommand::headSaveFollowUp) \
    COMMAND(GuCommand, Gu, DeviceCommand::Gu::Parameters, GuResponse, DeviceCommand::noFollowUp)            \
    COMMAND(MaCommand, Ma, DeviceCommand::Ma::Parameters, MaResponse, DeviceCommand::instrumentSaveFollowUp) \
    COMMAND(WdCommand, Wd, DeviceCommand::Wd::Parameters, WdResponse, DeviceCommand::alwaysHeadSave)        \
    COMMAND(WeCommand, We, DeviceCommand::We::Parameters, WeResponse, DeviceCommand::alwaysHeadSave)        \
    COMMAND(EpCommand, Ep, DeviceCommand::Ep::Parameters, EpResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(WlCommand, Wl, DeviceCommand::Wl::Parameters, WlResponse, DeviceCommand::alwaysHeadSave)        \
    COMMAND(WiCommand, Wi, DeviceCommand::Wi::Parameters, WiResponse, DeviceCommand::alwaysHeadSave)        \
    COMMAND(WnCommand, Wn, DeviceCommand::Wn::Parameters, WnResponse, DeviceCommand::alwaysHeadSave)        \
    COMMAND(AwCommand, Aw, DeviceCommand::Aw::Parameters, AwResponse, DeviceCommand::noFollowUp)            \
    COMMAND(UtCommand, Ut, DeviceCommand::Ut::Parameters, UtResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(PlCommand, Pl, DeviceCommand::Pl::Parameters, PlResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(DqCommand, Dq, DeviceCommand::Dq::Parameters, DqResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(EtCommand, Et, DeviceCommand::Et::Parameters, EtResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(FqCommand, Fq, DeviceCommand::Fq::Parameters, FqResponse, DeviceCommand::headSaveFollowUp)      \
    COMMAND(ArCommand, Ar, DeviceCommand::Ar::Parameters, ArResponse, DeviceCommand::noFollowUp)            \
    COMMAND(TsCommand, Ts, DeviceCommand::Ts::Parameters, TsResponse, DeviceCommand::noFollowUp)            \
    COMMAND(EvCommand, Ev, DeviceCommand::Ev::Parameters, EvResponse, DeviceCommand::noFollowUp)            \
    COMMAND(MmCommand, Mm, DeviceCommand::Mm::Parameters, MmResponse, DeviceCommand::measuringModeFollowUp) \
    COMMAND(BtCommand, Bt, DeviceCommand::Bt::Parameters, BtResponse, DeviceCommand::noFollowUp)            \
    COMMAND(SeCommand, Se, DeviceCommand::Se::Parameters, SeResponse, DeviceCommand::noFollowUp)            \
    COMMAND(SpCommand, Sp, DeviceCommand::Sp::Parameters, SpResponse, DeviceCommand::noFollowUp)            \
    COMMAND(VhCommand, Vh, DeviceCommand::Vh::Parameters, VhResponse, DeviceCommand::noFollowUp)            \
    COMMAND(HtCommand, Ht, DeviceCommand::Ht::Parameters, HtResponse, DeviceCommand::noFollowUp)            \
    COMMAND(HiCommand, Hi, DeviceCommand::Hi::Parameters, HiResponse, DeviceCommand::noFollowUp)            \
    COMMAND(IiCommand, Ii, DeviceCommand::Ii::Parameters, IiResponse, DeviceCommand::noFollowUp)            \
    COMMAND(VeCommand, Ve, DeviceCommand::Ve::Parameters, VeResponse, DeviceCommand::noFollowUp)            \
    LOCAL(PassThroughCommand, ToAmModule::PassThroughText)

// The rows from HrdnResponse to VeResponse stand in the order of the COMMAND rows above, which
// makes the two tables easy to compare. Dc1Response and Dc0Response carry the same record but are
// separate classes, so the receiver can tell by type which of the two requests was answered. The
// last five rows belong to no COMMAND row: they carry failures, the reply to a pass-through text,
// and stream data. A // comment cannot stand between the rows, since the backslash would draw the
// next row into it.
#define LPM_FROM_AM_MODULE_MESSAGES(X)                                      \
    X(HrdnResponse, DeviceCommand::Hrdn::Result)                            \
    X(RqResponse, DeviceCommand::Rq::Result)                                \
    X(CqResponse, DeviceCommand::Cq::Result)                                \
    X(DsResponse, DeviceCommand::Ds::Result)                                \
    X(XpResponse, DeviceCommand::Xp::Result)                                \
    X(HcResponse, DeviceCommand::Hc::Result)                                \
    X(IcResponse, DeviceCommand::Ic::Result)                                \
    X(SoResponse, DeviceCommand::So::Result)                                \
    X(Dc1Response, DeviceCommand::Dc::Result)                               \
    X(Dc0Response, DeviceCommand::Dc::Result)                               \
    X(HrrlResponse, DeviceCommand::Hrrl::Result)                            \
    X(AdResponse, DeviceCommand::Ad::Result)                                \
    X(SrResponse, DeviceCommand::Sr::Result)                                \
    X(SaResponse, DeviceCommand::Sa::Result)                                \
    X(RrResponse, DeviceCommand::Rr::Result)                                \
    X(WrResponse, DeviceCommand::Wr::Result)                                \
    X(GeResponse, DeviceCommand::Ge::Result)                                \
    X(ZsResponse, DeviceCommand::Zs::Result)                                \
    X(ZqResponse, DeviceCommand::Zq::Result)                                \
    X(ZeResponse, DeviceCommand::Ze::Result)                                \
    X(ZaResponse, DeviceCommand::Za::Result)                                \
    X(BqResponse, DeviceCommand::Bq::Result)                                \
    X(QpResponse, DeviceCommand::Qp::Result)                                \
    X(Bi5Response, DeviceCommand::Bi5::Result)                              \
    X(Bi2Response, DeviceCommand::Bi2::Result)                              \
    X(SiResponse, DeviceCommand::Si::Result)                                \
    X(AqResponse, DeviceCommand::Aq::Result)                                \
    X(AAPcResponse, DeviceCommand::Aapc::Result)                            \
    X(GuResponse, DeviceCommand::Gu::Result)                                \
    X(MaResponse, DeviceCommand::Ma::Result)                                \
    X(WdResponse, DeviceCommand::Wd::Result)                                \
    X(WeResponse, DeviceCommand::We::Result)                                \
    X(EpResponse, DeviceCommand::Ep::Result)                                \
    X(WlResponse, DeviceCommand::Wl::Result)                                \
    X(WiResponse, DeviceCommand::Wi::Result)                                \
    X(WnResponse, DeviceCommand::Wn::Result)                                \
    X(AwResponse, DeviceCommand::Aw::Result)                                \
    X(UtResponse, DeviceCommand::Ut::Result)                                \
    X(PlResponse, DeviceCommand::Pl::Result)                                \
    X(DqResponse, DeviceCommand::Dq::Result)                                \
    X(EtResponse, DeviceCommand::Et::Result)                                \
    X(FqResponse, DeviceCommand::Fq::Result)                                \
    X(ArResponse, DeviceCommand::Ar::Result)                                \
    X(TsResponse, DeviceCommand::Ts::Result)                                \
    X(EvResponse, DeviceCommand::Ev::Result)                                \
    X(MmResponse, DeviceCommand::Mm::Result)                                \
    X(BtResponse, DeviceCommand::Bt::Result)                                \
    X(SeResponse, DeviceCommand::Se::Result)                                \
    X(SpResponse, DeviceCommand::Sp::Result)                                \
    X(VhResponse, DeviceCommand::Vh::Result)                                \
    X(HtResponse, DeviceCommand::Ht::Result)                                \
    X(HiResponse, DeviceCommand::Hi::Result)                                \
    X(IiResponse, DeviceCommand::Ii::Result)                                \
    X(VeResponse, DeviceCommand::Ve::Result)                                \
    X(PassThroughCommunicationFailure, FromAmModule::NoPayload)             \
    X(PassThroughResponse, FromAmModule::ReplyText)                         \
    X(PcStreamData, FromAmModule::StreamText)                               \
    X(StreamData, FromAmModule::TimedStreamText)                            \
    X(CommunicationFailure, FromAmModule::FailureCode)
