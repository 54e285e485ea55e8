#pragma once
// DRAWMAP and the start-up installation of the maps subsystem: its commands and its field validators.

class QWidget;

// The distribution map dialog of the current relevé (`current`) or of the selected relevés.
void DRAWMAP(bool current = false, QWidget* parent = nullptr);
// Registers the commands "DRAWMAP" (the selected relevés), "GOOGLEMAPS" and
// "SHOWGOOGLEEARTH" (the map services) and the grid validators.
void installMapCommands();
