#pragma once
// The hook through which screens offer an unlock for watching an advert. This build has no
// advert offers: AreAdsSupported() is false and StartAdvert never calls back.
#include "core/Fields.h"
#include "match/utilities/PersistentSingleton.h"

#include <functional>
#include <string>

namespace Vostrel::Advertising
{
class VostrelAdvertController : public Utilities::PersistentSingleton<VostrelAdvertController>
{
public:
    // Advert service identifiers per platform; nothing reads them while adverts are unsupported.
    std::string m_AndroidAdId;
    std::string m_IosAdId;
    std::string m_DefaultZoneId = "rewardedVideo";
    std::string m_DevZoneId = "video";
    std::string m_videoZone;

    using Callback = std::function<void()>;
    void StartAdvert(Callback onAdComplete, Callback onAdError, Callback onAdSkipped);
    bool AreAdsSupported() const { return false; }

    static void Reflect(Engine::Fields<VostrelAdvertController>& f)
    {
        f.Field("m_AndroidAdId", &VostrelAdvertController::m_AndroidAdId)
            .Field("m_IosAdId", &VostrelAdvertController::m_IosAdId)
            .Field("m_DefaultZoneId", &VostrelAdvertController::m_DefaultZoneId)
            .Field("m_DevZoneId", &VostrelAdvertController::m_DevZoneId)
            .Field("m_videoZone", &VostrelAdvertController::m_videoZone);
    }
};
} // namespace Vostrel::Advertising
