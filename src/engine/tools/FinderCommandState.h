#pragma once

// What the folder walk of a document-information search is to do. Cancel,
// once set, stays until the search ends.
enum class FinderCommandState : int {
    Cancel = 1570,
    Run = 1572,
    Pause = 1574,
};

// What the find worker is to do. Stop ends the turn under way only.
enum class FinderPhase : int {
    Stop = 1564,
    Run = 1566,
    Idle = 1568,
};
