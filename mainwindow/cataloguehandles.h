#pragma once

#include <memory>

#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"

// The catalogue the main window owns: connection, live query and its item model.
// Declared in this order so the model goes before the query and the query before the connection.
struct TCatalogueHandles {
    zelto::TCameraDatabase DB;
    std::unique_ptr<zelto::TCameraQuery> QSelect;
    std::unique_ptr<zelto::TCameraModel> Model;
};
