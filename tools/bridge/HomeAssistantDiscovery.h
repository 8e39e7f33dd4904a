#pragma once

#include "PanelNames.h"
#include "PanelTopics.h"

#include <string>
#include <vector>

// Home Assistant's MQTT discovery for one panel: a retained configuration for each entity, at
// DISCOVERY/COMPONENT/rxp4417_ID/OBJECT/config, all under one device, each with the origin
// (the bridge and its version). One configuration an entity rather than one for the whole
// device: Home Assistant reads device configurations only since 2024.11, and ignores the topic
// before, where an entity's configuration has been read for years.
//
// The entities read the retained state object through value templates: its values (numbers,
// booleans, the fixed codes as enum options), the window's text as an attribute; the line's
// health comes from the link topic as diagnostic entities, the happenings from the timeline
// topic as an event entity. The panel's entities are available while the bridge runs and
// frames arrive (both availabilities); the diagnostics, and a connectivity entity that says
// whether frames arrive, while the bridge runs.
//
// Each names its entity id twice: default_entity_id ("sensor.rxp4417_hall_temperature"), which
// Home Assistant reads since 2025.10, and object_id, which releases before read and 2026.4
// ignores. A release drops keys it does not know from an entity's configuration, and 2025.10
// does not warn of object_id beside default_entity_id, so both work everywhere.
class THomeAssistantDiscovery {
public:
    struct TPanel {
        std::string DiscoveryPrefix;
        std::string PanelId;
        std::string Name;
        std::string Manufacturer;    // empty: not said
        std::string SoftwareVersion; // the bridge's
        TPanelNames Names;
    };

    struct TConfig {
        std::string Topic;
        std::string Payload; // a JSON object
    };

    // The origin's name, before the version in the device's software version.
    static constexpr const char* Origin = "rxp4417-bridge";

    static std::vector<TConfig> Configs(const TPanel& Panel, const TPanelTopics& Topics);
    // The topic on which Home Assistant announces itself ("online" when it starts).
    static std::string StatusTopic(const std::string& DiscoveryPrefix);
};
