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
        // Already open: the controller of that scene takes the record, so that two open scenes
        // whose controllers take the same record type each get their own. With no active
        // controller there, any active one for T; with none at all, the record stays stored.
        if (auto* controller = ControllerIn(sceneName)) {
            controller->Initialize(std::move(data));
        } else if (auto* any = engine::FindObjectOfType<BaseDataController<T>>()) {
            any->Initialize(std::move(data));
        }
    }

    // Once when the controller is created, and again on each `Show` that finds it open.
    virtual void Initialize(T data) = 0;

protected:
    BaseDataController() = default;

    static BaseDataController* ControllerIn(std::string_view sceneName) {
        const engine::Scene scene = engine::SceneManager::GetSceneByName(sceneName);
        for (engine::GameObject* root : scene.GetRootGameObjects()) {
            if (root->ActiveInHierarchy()) {
                if (auto* controller = root->GetComponentInChildren<BaseDataController>()) {
                    return controller;
                }
            }
        }
        return nullptr;
    }

    void Awake() override { Initialize(Vantrel::DataController::Get<T>()); }
};
