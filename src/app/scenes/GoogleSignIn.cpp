// "GoogleSignIn": a sign-in screen of its own. Its component logs in with the device identifier
// as the scene opens; the button signs in with Google.
#include "app/scenes/Scenes.hpp"
#include "app/scenes/Widgets.hpp"
#include "backend/GoogleLogin.hpp"
#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Scene.hpp"

namespace app {

void BuildGoogleSignIn(engine::Scene& scene) {
    engine::GameObject* canvas = widgets::AddRootCanvas(scene, "Canvas");
    engine::Button* button =
        widgets::AddButton(scene, "GoogleButton", canvas, {0, 0}, "Entrar com Google");

    engine::Ref<GoogleLogin> login =
        scene.CreateGameObject("GoogleLogin")->AddComponent<GoogleLogin>();
    button->OnClick.AddListener([login] {
        if (login) {
            login->GoogleAuthLogin();
        }
    });
}

} // namespace app
