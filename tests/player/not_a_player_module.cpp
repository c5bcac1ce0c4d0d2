// SPDX-License-Identifier: GPL-3.0-or-later
// A shared object that opens like the player module but lacks its entry, for test_player_module.

extern "C" int vorlen_not_a_player() // NOLINT: only here to give the object something to show
{
    return 0;
}
