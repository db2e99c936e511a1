// The sandbox ad network that stands in for a mobile ad SDK on the desktop: consent,
// initialisation, banner views, four full-screen formats and the app-state notifier, with
// simulated latencies on the engine's real-time clock. Its behaviour comes from SandboxConfig;
// the desktop front end draws AdsSandbox::displayState(). Reach it as
// engine.world<vr::ads::AdsSandbox>().
#pragma once

#include "platform/ads_sdk/ad_types.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/ads_sdk/banner_view.hpp"
#include "platform/ads_sdk/consent.hpp"
#include "platform/ads_sdk/full_screen_ad.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"
