#pragma once
// IMP_ACCESSDB: lists what an Access database holds (its tables and the first field of the first); nothing is imported.

// Import code 17.
void IMP_ACCESSDB();
