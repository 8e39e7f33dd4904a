#pragma once

#include "PanelTopics.h"

#include <string>
#include <vector>

// Home Assistant's MQTT discovery for one panel: a retained configuration for each entity,
// at DISCOVERY/COMPONENT/rxp4417_ID/OBJECT/config, all under one device. The entities read
// the retained state object through value templates, so that Home Assistant sees numbers for
// the measurements (the locale's decimal comma made a point), on/off for the two-state items
// and "unknown" where the window shows nothing; the line's health comes from the link topic
// as diagnostic entities. Every entity names the availability topic.
class THomeAssistantDiscovery {
public:
    struct TPanel {
        std::string DiscoveryPrefix;
        std::string PanelId;
        std::string Name;
        std::string SoftwareVersion;
    };

    struct TConfig {
        std::string Topic;
        std::string Payload; // a JSON object
    };

    static std::vector<TConfig> Configs(const TPanel& Panel, const TPanelTopics& Topics);
    // The topic on which Home Assistant announces itself ("online" when it starts).
    static std::string StatusTopic(const std::string& DiscoveryPrefix);
};
