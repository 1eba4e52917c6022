// Base of the scene controllers that receive a data record: the opener stores the record in the
// data store and opens the scene; the opened controller reads it when it is created. When the
// scene is already open, the record goes straight to its controller.
#pragma once

#include "engine/GameObject.hpp"
#include "framework/core/BaseController.hpp"
#include "framework/core/DataController.hpp"
#include "framework/core/ValueRecord.hpp"

#include <string_view>

template <Vantrel::ValueRecord T>
class BaseDataController : public BaseController {
public:
    // The record is stored first, in every case (also for an empty name), and stays stored
    // after the controller has read it.
    static void Show(T data, std::string_view sceneName, engine::LoadSceneMode mode,
                     bool ignoreDuplicatedScenes) {
        Vantrel::DataController::Add<T>(data);
        if (!BaseController::Show(sceneName, mode, ignoreDuplicatedScenes)) {
            return;
        }
        // Already open. The lookup is by record type across all loaded scenes; with no active
        // controller for T, the record just stays in the store.
        if (auto* controller = engine::FindObjectOfType<BaseDataController<T>>()) {
            controller->Initialize(std::move(data));
        }
    }

    // Once when the controller is created, and again on each `Show` that finds it open.
    virtual void Initialize(T data) = 0;

protected:
    BaseDataController() = default;

    void Awake() override { Initialize(Vantrel::DataController::Get<T>()); }
};
