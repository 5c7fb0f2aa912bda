#pragma once
// How one scene gives way to the next (SceneManager::gotoScene): on its own,
// so that a configuration table can name a slide without the scene manager.
namespace oxyra {

/// Left brings the new scene in from the right while the old one leaves to
/// the left, Right the reverse; None switches at the next frame.
enum class Slide { None, Left, Right };

}  // namespace oxyra
