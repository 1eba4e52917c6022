/*
 * Writes records to the data store and reads them back unused; the second x replaces the first.
 */
#include "framework/core/DataTestBehaviour.hpp"

#include "framework/core/DataController.hpp"

namespace Vantrel {

void DataTestBehaviour::Start() {
    DataController::Add(x{1});
    DataController::Add(x{1});
    DataController::Add(y{2});
    DataController::Get<x>();
    DataController::Get<y>();
}

} // namespace Vantrel
