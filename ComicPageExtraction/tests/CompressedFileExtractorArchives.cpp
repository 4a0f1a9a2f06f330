// The archive writers of the engines' tests (ZIP with minizip, 7z with libarchive, RAR 4 by
// hand), shared so that the extractors' fixtures are made the same way.
#include "../../ArchiveEngines/tests/support/TestArchives.cpp"
