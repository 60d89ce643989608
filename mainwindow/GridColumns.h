// The columns of the main window's two grids, as their titles stand in
// kTitulosDirectorio and kTitulosResultados (TFPrincipal.h); column 0 of each
// holds the row's sort key.
#pragma once

namespace sorvane {

// The directory grid (SGDirectorio).
enum DirectoryColumn : int {
    kDirKey = 0,
    kDirDescription = 1,
    kDirName = 2,
    kDirSize = 3,
    kDirModified = 4,
    kDirCreated = 5,
    kDirAttributes = 6,
    kDirExtension = 7,
    kDirDuration = 8, // the first of the seven media columns
    kDirResolution = 9,
    kDirQuality = 10,
    kDirChannels = 11,
    kDirYear = 12,
    kDirTrack = 13,
    kDirGenre = 14,
};

// The result grid of the search page (SGResultados).
enum ResultColumn : int {
    kResKey = 0,
    kResCollection = 1,
    kResCatalogue = 2,
    kResFolder = 3,
    kResDescription = 4,
    kResName = 5,
    kResSize = 6,
    kResModified = 7,
    kResCreated = 8,
    kResAttributes = 9,
    kResExtension = 10,
    kResDuration = 11,
    kResResolution = 12,
    kResQuality = 13,
    kResChannels = 14,
    kResYear = 15,
    kResTrack = 16,
    kResGenre = 17,
};

} // namespace sorvane
