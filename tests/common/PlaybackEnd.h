// When a panel's playback ends, as a test asserts it: no sooner than the sound's length after
// the play was asked for, and no later than the end's own bound after that. The end is when the
// panel takes the end notice: it clicks its own stop button then, before it stops and closes
// the device.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include <vcl/Controls.h>
#include <vcl/Forms.h>

namespace playback_end {

using Clock = std::chrono::steady_clock;

// The end notice of a playback comes within this after its last frame has been heard.
inline constexpr std::chrono::milliseconds EndBound{150};

// Handles messages until ended() holds, then tells whether the stop button was clicked between
// start + length and start + length + EndBound. Waits some seconds beyond that, so that a late
// end is reported with its time.
inline testing::AssertionResult EndsInTime(TControl& stopButton, const std::function<bool()>& ended,
                                           Clock::time_point start, std::chrono::milliseconds length)
{
    struct TClickTime {
        TNotifyEvent Inner;
        std::optional<Clock::time_point> Time;
        void Clicked(TObject* sender)
        {
            Time = Time.value_or(Clock::now());
            Inner(sender);
        }
    } click{stopButton.OnClick, std::nullopt};
    stopButton.OnClick = TNotifyEvent(&click, &TClickTime::Clicked);
    const bool came = Application->ProcessMessagesUntil(ended, length + std::chrono::seconds(10));
    stopButton.OnClick = click.Inner;

    const auto since = [start](Clock::time_point time) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time - start).count();
    };
    if (!came || !click.Time)
        return testing::AssertionFailure() << "a playback of " << length.count() << " ms had not ended after "
                                           << since(Clock::now()) << " ms";
    const auto took = *click.Time - start;
    if (took < length || took > length + EndBound)
        return testing::AssertionFailure() << "a playback of " << length.count() << " ms ended after "
                                           << since(*click.Time) << " ms, not within " << EndBound.count()
                                           << " ms after its length";
    return testing::AssertionSuccess() << "ended after " << since(*click.Time) << " ms";
}

}  // namespace playback_end
