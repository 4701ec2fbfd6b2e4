#pragma once
// The ids of the features the game switches per A/B cohort (the ids of the features asset).
// Each value equals its name.

struct ABFeatures {
    static constexpr const char* Ads_Banner = "Ads_Banner";
    static constexpr const char* Ads_Interstitials = "Ads_Interstitials";
    static constexpr const char* Ads_Rewarded = "Ads_Rewarded";
    static constexpr const char* Ads_Cross_Promotion = "Ads_Cross_Promotion";
    static constexpr const char* Revive_Once_Game_Over = "Revive_Once_Game_Over";  // checked by nothing in this game
    static constexpr const char* Multiply_Currencies_Gauge_On_Victory = "Multiply_Currencies_Gauge_On_Victory";

    /// Every id above, for tools that check a features asset.
    static constexpr const char* ALL[] = {Ads_Banner,           Ads_Interstitials,     Ads_Rewarded,
                                          Ads_Cross_Promotion, Revive_Once_Game_Over, Multiply_Currencies_Gauge_On_Victory};
};
