// The delays after which the bridge tries the line and the broker again, as its own policies
// give them: the sequence each makes, whatever the random fraction drawn.

#include "Bridge.h"
#include "MqttClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TSequenceCase {
    std::string Name;
    TBackOff::TPolicy Policy;
    double Random; // every fraction drawn
    std::vector<double> Delays;
};

TEST(BridgeRetryPolicies, EachDoublesToItsCeilingWithinItsSpread) {
    const TSequenceCase cases[] = {
        {.Name = "the line, whatever is drawn",
         .Policy = TBridge::ReopenPolicy,
         .Random = 1,
         .Delays = {0.25, 0.5, 1, 2, 2, 2}},
        {.Name = "the line, the least drawn",
         .Policy = TBridge::ReopenPolicy,
         .Random = 0,
         .Delays = {0.25, 0.5, 1, 2, 2, 2}},
        {.Name = "the broker, the middle drawn",
         .Policy = TMqttClient::RetryPolicy,
         .Random = 0.5,
         .Delays = {0.5, 1, 2, 4, 8, 15, 15}},
        {.Name = "the broker, the least drawn: 20 % shorter",
         .Policy = TMqttClient::RetryPolicy,
         .Random = 0,
         .Delays = {0.4, 0.8, 1.6, 3.2, 6.4, 12, 12}},
        {.Name = "the broker, the greatest drawn: 20 % longer",
         .Policy = TMqttClient::RetryPolicy,
         .Random = 1,
         .Delays = {0.6, 1.2, 2.4, 4.8, 9.6, 18, 18}},
    };
    for (const TSequenceCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TBackOff backOff(row.Policy, [&row] { return row.Random; });
        for (std::size_t attempt = 0; attempt < row.Delays.size(); ++attempt) {
            EXPECT_NEAR(backOff.Next(), row.Delays[attempt], 1e-9) << "attempt " << attempt;
        }
        backOff.Reset();
        EXPECT_NEAR(backOff.Next(), row.Delays[0], 1e-9) << "after a success";
    }
}

} // namespace
