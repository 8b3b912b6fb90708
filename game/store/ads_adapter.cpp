/*
 * Starts the ads service and, once its answer has reached the main thread, sets up the
 * rewarded-video controller, which then receives the requests to show a video.
 */
#include "game/store/ads_adapter.h"

#include "game/util/util.h"

namespace vela {

// m_service is declared before m_controller, so it exists when the controller takes its pointer
// and is destroyed after it.
AdsAdapter::AdsAdapter(std::unique_ptr<orin::services::IAdsService> service, std::string rewardedUnitId)
    : m_service(std::move(service)),
      m_controller(m_service.get()),
      m_unitId(std::move(rewardedUnitId)),
      m_self(std::make_shared<AdsAdapter*>(this)) {}

AdsAdapter::~AdsAdapter() { *m_self = nullptr; }

void AdsAdapter::Initialize() {
    if (!m_service) return;
    std::weak_ptr<AdsAdapter*> weak = m_self;
    m_service->Initialize([weak] {
        util::Util::RunMainTreadTask([weak] {
            if (std::shared_ptr<AdsAdapter*> self = weak.lock(); self && *self) (*self)->OnInitialized();
        });
    });
}

void AdsAdapter::OnInitialized() {
    // A repeated answer from the service would otherwise reset the controller's state and replace
    // the video already loaded.
    if (m_initialized) return;
    m_initialized = true;
    m_controller.Init(m_unitId);
    m_controller.PreRequest();
}

void AdsAdapter::ShowRewardedAd(orin::InterfaceRef<IRewardedAdCallback> callback) {
    if (!m_initialized) {
        if (IRewardedAdCallback* c = callback.Get()) c->OnRewardedAdLoadFailed(orin::services::AdErrorCode::kNone);
        return;
    }
    m_controller.Show(callback);
}

}  // namespace vela
