Selection: 3 releves                                                  
(I5,5(I5,F8.2))                                                      
5
    1    1   87.50    2   37.50    3    0.50    4    0.50    5    3.00
    1    6    0.50    7   37.50    8    0.10
    2    1    2.00    2   87.50    3    0.50    4   87.50    5    8.80
    2    6   18.80    7    0.50    8    3.00
    3    1    3.00    2   18.80    3    8.80    4    2.00    5    3.00
    3    6   87.50    7    0.50    8    8.80
0000
GENIANG6CALUVUL6ERICTET6AVENFLE6FESTOVI6MOLICAE6HYPNJUT9CLADPOR9
     1       2       3  
