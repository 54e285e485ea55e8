#pragma once
// Installs the national grid's atlas grid codes as the relevé layer's grid-code link.

void installGridCodeLink();
