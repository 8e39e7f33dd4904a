// Which frames the bridge publishes, fed straight to the rule with no line and no broker.

#include "FrameConfirmation.h"
#include "StatusDecoder.h"
#include "TypicalPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One valid frame as the assembler hands it over, and what goes out with it.
struct TStep {
    bool DropBefore = false; // the line went quiet before this frame
    TStatusFields Fields;
    bool AfterDiscard = false;
    std::vector<std::string> Published = {}; // the published frames' clock texts
};

struct TCase {
    std::string Name;
    std::vector<TStep> Steps;
    std::int64_t Unconfirmed = 0; // in the end
};

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// The panel at rest at 12:00:Second.
TStatusFields At(int Second, const std::function<void(TStatusFields&)>& Change = {}) {
    TStatusFields fields = TypicalPanel();
    fields.Seconds = static_cast<std::uint8_t>(Second % 60);
    fields.Minutes = static_cast<std::uint8_t>(Second / 60);
    if (Change) {
        Change(fields);
    }
    return fields;
}

std::string Clock(int Second) {
    char text[32];
    std::snprintf(text, sizeof text, "12:%02d:%02d 01/01/2024", Second / 60, Second % 60);
    return text;
}

void ZoneAlarm(TStatusFields& Fields) {
    Fields.ZoneAlarmMask = 1 << 2;
}

// What a false start makes of the clock: the real frame's sync byte lands in a clock field.
void FalseStart(TStatusFields& Fields) {
    Fields.Day = 0x49;
    Fields.ZoneFaultMask = 0x0C;
    Fields.ModemState = 57;
}

std::vector<TCase> Cases() {
    // The first two frames of a stream, the first published with the second.
    const auto started = [](std::vector<TStep> Then) {
        std::vector<TStep> steps = {{.Fields = At(0)},
                                    {.Fields = At(1), .Published = {Clock(0), Clock(1)}}};
        steps.insert(steps.end(), Then.begin(), Then.end());
        return steps;
    };
    return {
        {.Name = "an_unbroken_stream_goes_out_at_once_the_first_frame_with_the_second",
         .Steps = started({{.Fields = At(2), .Published = {Clock(2)}}})},
        {.Name = "a_clock_that_stands_still_is_unbroken",
         .Steps = {{.Fields = At(5)},
                   {.Fields = At(5), .Published = {Clock(5), Clock(5)}},
                   {.Fields = At(5), .Published = {Clock(5)}}}},
        {.Name = "a_frame_two_seconds_on_is_unbroken_and_goes_out_at_once",
         .Steps = started({{.Fields = At(3), .Published = {Clock(3)}}})},
        {.Name = "a_frame_three_seconds_on_waits_for_the_next",
         .Steps =
             started({{.Fields = At(4)}, {.Fields = At(5), .Published = {Clock(4), Clock(5)}}})},
        {.Name = "a_clock_going_back_waits_for_the_next_frame",
         .Steps =
             started({{.Fields = At(0)}, {.Fields = At(1), .Published = {Clock(0), Clock(1)}}})},
        {.Name = "a_false_frame_straight_after_a_frame_is_held_by_its_clock_and_contradicted",
         .Steps = started({{.Fields = At(2, FalseStart)},
                           {.Fields = At(3), .AfterDiscard = true},
                           {.Fields = At(4), .Published = {Clock(3), Clock(4)}}}),
         .Unconfirmed = 1},
        {.Name = "a_false_frame_after_noise_is_held_and_contradicted",
         .Steps = started({{.Fields = At(2, FalseStart), .AfterDiscard = true},
                           {.Fields = At(3), .AfterDiscard = true},
                           {.Fields = At(4), .Published = {Clock(3), Clock(4)}}}),
         .Unconfirmed = 1},
        {.Name = "a_real_change_after_noise_goes_out_with_the_next_unbroken_frame",
         .Steps = started({{.Fields = At(2, ZoneAlarm), .AfterDiscard = true},
                           {.Fields = At(3, ZoneAlarm), .Published = {Clock(2), Clock(3)}}})},
        {.Name = "noise_before_every_frame_agreement_confirms_though_measurements_move",
         .Steps = started({{.Fields = At(2, ZoneAlarm), .AfterDiscard = true},
                           {.Fields = At(3,
                                         [](TStatusFields& F) {
                                             ZoneAlarm(F);
                                             F.ZoneVoltage[2] = 190;
                                             F.SupplyVoltage = 200;
                                             F.Temperature = 30;
                                         }),
                            .AfterDiscard = true,
                            .Published = {Clock(2)}}})},
        {.Name = "noise_before_every_frame_a_state_item_that_disagrees_rejects",
         .Steps = started(
             {{.Fields = At(2, ZoneAlarm), .AfterDiscard = true},
              {.Fields = At(3, [](TStatusFields& F) { F.Troubles = 1; }), .AfterDiscard = true},
              {.Fields = At(4, [](TStatusFields& F) { F.Troubles = 1; }),
               .Published = {Clock(3), Clock(4)}}}),
         .Unconfirmed = 1},
        {.Name = "a_clock_set_anew_waits_for_the_next_frame",
         .Steps = started(
             {{.Fields = At(600)}, {.Fields = At(601), .Published = {Clock(600), Clock(601)}}})},
        {.Name = "a_frame_held_when_the_line_goes_quiet_is_unconfirmed_and_the_next_has_nothing_"
                 "to_follow",
         .Steps = started({{.Fields = At(2, ZoneAlarm), .AfterDiscard = true},
                           {.DropBefore = true, .Fields = At(3)},
                           {.Fields = At(4), .Published = {Clock(3), Clock(4)}}}),
         .Unconfirmed = 1},
    };
}

class FrameConfirmationRule : public testing::TestWithParam<TCase> {};

TEST_P(FrameConfirmationRule, PublishesWhatTheLineVouchesFor) {
    const TStatusDecoder decoder;
    TFrameConfirmation confirmation;
    int step = 0;
    for (const TStep& frame : GetParam().Steps) {
        SCOPED_TRACE("frame " + std::to_string(step++));
        if (frame.DropBefore) {
            confirmation.Drop();
        }
        std::vector<std::string> published;
        const TPanelFrame panel = {frame.Fields, decoder.Decode(frame.Fields.ToFrame().data())};
        for (const TPanelFrame& out : confirmation.Add(panel, frame.AfterDiscard)) {
            published.push_back(out.Texts.Time);
        }
        EXPECT_EQ(published, frame.Published);
    }
    EXPECT_EQ(confirmation.UnconfirmedCount(), GetParam().Unconfirmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameConfirmationRule, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

TEST(FrameConfirmation, TheMeasurementsAreTheItemsThatMoveOnTheirOwn) {
    std::vector<std::string> measurements;
    for (std::size_t i = 0; i < TStatusChanges::ITEM_COUNT; ++i) {
        if (TFrameConfirmation::IsMeasurement(i)) {
            measurements.push_back(TStatusChanges::ItemNames()[i]);
        }
    }
    EXPECT_EQ(measurements, (std::vector<std::string>{
                                "zone 1 voltage", "zone 2 voltage", "zone 3 voltage",
                                "zone 4 voltage", "zone 5 voltage", "zone 6 voltage", "temperature",
                                "gsm_level", "supply_voltage", "time_to_end", "events_in_log"}));
}

} // namespace
