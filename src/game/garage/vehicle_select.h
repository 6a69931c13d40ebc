// The garage's car selector: one car model on display at a point, stepped with PREV / NEXT,
// bought with coins, opened for customising, and chosen to drive.
//
// The selection is saved under "CarID" (even for a car not owned, so the garage reopens on it);
// a car is owned when "Car" + n holds 3. The car on display is not driven: its driving input is
// switched off, its driving controls are hidden by its GarageSettings.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/garage/garage_codecs.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class T_Money;

class VehicleSelect : public engine::Component {
public:
    /// Car models by car index: template names under content/templates. [Default: empty]
    std::vector<std::string> vehicles;
    /// Where the car on display stands. [Default: none: this object]
    engine::ObjectRef point;
    /// Coin price of each car (>= 0). [Default: empty]
    PriceList Values;
    /// Lock shown over a car not owned. [Default: none]
    engine::ObjectRef Lock;
    /// Panel shown when coins are short. [Default: none]
    engine::ObjectRef Shop;
    /// Buy and select buttons. [Default: none]
    engine::ObjectRef Buy;
    engine::ObjectRef Secim;
    /// Index of the car on display. [Default: 0]
    int ID = 0;
    /// Price of the car on display. [Default: none]
    engine::Handle<engine::Text> vehiclePriceText;
    /// Overlay shown while the next scene loads. [Default: none]
    engine::ObjectRef Loading;
    /// Scene loaded when an owned car is chosen. [Default: "Baslangic"]
    std::string levelName = "Baslangic";
    /// The scene's wallet, found at start. [Default: none]
    engine::Handle<T_Money> tMoney;
    /// Garage menus. [Default: none]
    engine::ObjectRef mainMenu;
    engine::ObjectRef customizeMenu;
    engine::ObjectRef selectButtons;

    void awake() override;  // spawns the car on display before the part panels look for it
    void start() override;

    void NextCar();
    void PrevCar();
    void SelectCar();
    // The same choice, driven in another scene (the city's free drive) instead of levelName.
    void SelectCarFor(const std::string& scene);
    void BuyCar();
    void buyFromShop();
    void OpenCustomizeMenu();
    void GoToCustomize(engine::SceneObject* target);

    bool displayed_car_owned() const;
    engine::SceneObject* displayed_car() const { return car_.get(); }

private:
    void spawn();
    void show_ownership();
    void step(int delta);

    engine::ObjectRef car_;
};

void register_vehicle_select(engine::TypeRegistry& reg);

}  // namespace game
