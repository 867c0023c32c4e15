#ifndef SOLVENAR_INIT_LAYEROPTIONS_H
#define SOLVENAR_INIT_LAYEROPTIONS_H

// Start-up's step right after the option rules (ApplyOptionRules), before anything is opened and
// before any thread starts: reads the options of the script, database, chain and network layers
// through their own readers and hands each layer its set (the database's to the environment,
// bitdb). From then on those layers look at their sets, never at the options themselves.
void ReadLayerOptions();

#endif // SOLVENAR_INIT_LAYEROPTIONS_H
