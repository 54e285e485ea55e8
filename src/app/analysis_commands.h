#pragma once
// The analysis commands of the menu: duplicate hunting; and what the analyses need of the maps.

// Registers HUNTDUPL: the database picker in "compare" mode, whose action
// runs the duplicate hunt of the open database against the chosen one; and
// gives the monitoring-network check the atlas grid code.
void registerAnalysisCommands();
