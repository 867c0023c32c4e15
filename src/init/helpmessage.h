#ifndef SOLVENAR_INIT_HELPMESSAGE_H
#define SOLVENAR_INIT_HELPMESSAGE_H

#include <string>

// The usage text of the node's options: "Options:", one row per option (the option padded to 25
// columns, then its translated description), an empty line, the TLS header and the TLS rows
// (padded to 43 columns). Every description and both headers go through TranslateText; the option
// column never does. The defaults named in the descriptions are fixed words, not the values the
// options really default to.
std::string BuildHelpMessage();

#endif // SOLVENAR_INIT_HELPMESSAGE_H
