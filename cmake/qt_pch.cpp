// Holds the precompiled Qt headers that the window libraries share.
