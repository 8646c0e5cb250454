// The floor of the whole-program cases: a program that does nothing, linked as the game is and
// started as the game is, so that its time is what starting any program costs here.
int main() { return 0; }
