#include "PanelTopics.h"

#include <algorithm>

namespace {

constexpr std::string_view TroublePrefix = "trouble: ";
constexpr std::string_view GroupPrefix = "group";

} // namespace

TPanelTopics::TPanelTopics(const std::string& Prefix, const std::string& PanelId)
    : FBase(Prefix + "/" + PanelId + "/"), FBridge(FBase + "bridge"),
      FAvailability(FBase + "availability"), FState(FBase + "state"), FEvent(FBase + "event"),
      FTimeline(FBase + "timeline"), FLink(FBase + "link"), FValueBase(FBase + "value/") {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        FItems[i] = FBase + ItemLevel(i);
    }
}

std::string TPanelTopics::ItemLevel(std::size_t Index) {
    const std::string& name = TStatusChanges::ItemNames()[Index];
    if (name.starts_with("zone ")) {
        std::string level = name;
        std::replace(level.begin(), level.end(), ' ', '/');
        return level;
    }
    if (name.starts_with(TroublePrefix)) {
        const auto first =
            std::find_if(TStatusChanges::ItemNames().begin(), TStatusChanges::ItemNames().end(),
                         [](const std::string& Item) { return Item.starts_with(TroublePrefix); });
        return "trouble/" +
               std::to_string(
                   Index - static_cast<std::size_t>(first - TStatusChanges::ItemNames().begin()));
    }
    if (name.starts_with(GroupPrefix)) {
        return "group/" + name.substr(GroupPrefix.size());
    }
    return name;
}
