// Synthetic rating lists: players are drawn region by region (names,
// federations) from a small deterministic generator, so a seed always gives
// the same file on every machine (no std distributions, no libm).
#include "genlist.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// The header is the first line of every generated list; its length must equal GENLIST_LINE_WIDTH
// so that the data lines written by format_list_line line up under its column names.
const char GENLIST_HEADER[] =
    "ID Number      Name                                                         Fed Sex Tit  "
    "WTit OTit           FOA SRtng SGm SK RRtng RGm Rk BRtng BGm BK B-day Flag";
// sizeof counts the terminating zero, hence the minus one.
static_assert(sizeof(GENLIST_HEADER) - 1 == GENLIST_LINE_WIDTH);

namespace {

using names = std::span<const char* const>;

// splitmix64: small, fast and the same everywhere.
struct rng {
  // The whole generator state: two rng values with the same state give the same sequence, which
  // generate_players relies on to repeat generate_rating_list.
  uint64_t state;
  uint64_t next() {
    // Each call advances the state by a fixed odd step and then mixes that value with shifts and
    // multiplies; only integer arithmetic is used, so the output is the same on every platform.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0..n-1
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) * n >> 32); }
  // true with probability per_mille / 1000
  bool chance(uint32_t per_mille) { return below(1000) < per_mille; }
  // Roughly normal (sum of four uniforms), mean 0, standard deviation ~1.
  double normal() {
    double sum = 0;
    // next() >> 11 keeps 53 bits, and dividing by 2^53 gives a uniform value in [0, 1) that a
    // double holds exactly.
    for (int i = 0; i < 4; ++i) sum += static_cast<double>(next() >> 11) / 9007199254740992.0;
    // Four uniforms sum to a mean of 2 with a variance of 4/12; subtracting 2 and scaling by about
    // the square root of 3 gives a mean of 0 and a standard deviation of about 1, bounded to
    // roughly ±3.46.
    return (sum - 2.0) * 1.7320508;
  }
  // Index biased towards the start of a list of n, so the first names of a
  // pool are shared by many players.
  uint32_t skewed(uint32_t n) {
    // Two independent draws in 0..n-1; their product divided by n stays below n, since (n-1)^2/n <
    // n.
    uint64_t a = below(n), b = below(n);
    // Small results are far more likely than large ones: with n = 70, a = 35 and b = 10 give 5,
    // and an a or b of 0 gives 0.
    return static_cast<uint32_t>(a * b / n);
  }
  // below(n) scales the top 32 bits of next() by n and keeps the high 32 bits of the product,
  // giving 0..n-1 without a division; for n = 1000, top bits equal to 2^31 give 500. pick needs a
  // non-empty list.
  const char* pick(names list) { return list[below(static_cast<uint32_t>(list.size()))]; }
};

// ---- name pools -------------------------------------------------------------

constexpr const char* SLAVIC_SURNAMES[] = {
    "Ivanov",    "Petrov",   "Smirnov",    "Kuznetsov",  "Popov",      "Sokolov",   "Lebedev",
    "Kozlov",    "Novikov",  "Morozov",    "Volkov",     "Solovyov",   "Vasiliev",  "Zaitsev",
    "Pavlov",    "Semenov",  "Golubev",    "Vinogradov", "Bogdanov",   "Vorobiev",  "Fedorov",
    "Mikhailov", "Belyaev",  "Tarasov",    "Belov",      "Komarov",    "Orlov",     "Kiselev",
    "Makarov",   "Andreev",  "Kovalenko",  "Shevchenko", "Bondarenko", "Tkachenko", "Kravchenko",
    "Melnyk",    "Moroz",    "Polishchuk", "Lysenko",    "Savchenko",  "Rudenko",   "Marchenko",
    "Gusev",     "Titov",    "Kuzmin",     "Baranov",    "Frolov",     "Sorokin",   "Egorov",
    "Nikitin",   "Zakharov", "Zhukov",     "Grigoriev",  "Romanov",    "Yakovlev",  "Stepanov",
    "Nikolaev",  "Medvedev", "Antonov",    "Sidorov",    "Dmitriev",   "Danilov",   "Karpenko",
    "Ermakov",   "Galkin",   "Korolev",    "Voronin",    "Maksimov",   "Sergeev",   "Kalinin"};
constexpr const char* SLAVIC_MEN[] = {
    "Alexander", "Sergey", "Dmitry",     "Andrey",    "Alexey", "Maxim",   "Ivan",
    "Mikhail",   "Artem",  "Nikita",     "Vladimir",  "Pavel",  "Denis",   "Evgeny",
    "Igor",      "Roman",  "Oleg",       "Yuri",      "Kirill", "Anton",   "Vadim",
    "Oleksandr", "Mykola", "Bogdan",     "Vitaly",    "Boris",  "Gennady", "Ilya",
    "Daniil",    "Timur",  "Konstantin", "Stanislav", "Viktor", "Valery",  "Arseniy"};
constexpr const char* SLAVIC_WOMEN[] = {
    "Anna",      "Maria",    "Elena",  "Olga",      "Natalia", "Tatiana",   "Irina",
    "Ekaterina", "Svetlana", "Yulia",  "Anastasia", "Daria",   "Alexandra", "Polina",
    "Valentina", "Kristina", "Oksana", "Alina",     "Sofia",   "Viktoria",  "Marina",
    "Galina",    "Lyudmila", "Vera",   "Nadezhda",  "Ksenia",  "Evgenia",   "Aleksandra"};
// Also used by the central region, whose made-up surnames join these roots to the Balkan endings.
constexpr const char* SLAVIC_ROOTS[] = {"Bar", "Kor", "Mal", "Ser", "Tal", "Vor", "Gal", "Dan",
                                        "Lis", "Mor", "Nor", "Pet", "Ros", "Sab", "Tor", "Val",
                                        "Zel", "Kal", "Mir", "Bel", "Dor", "Fil", "Gor", "Yak"};
constexpr const char* SLAVIC_ENDINGS[] = {"ov", "ev", "in", "enko", "ovsky", "uk", "yak", "chuk"};

constexpr const char* CENTRAL_SURNAMES[] = {
    "Nowak",     "Kowalski",   "Wisniewski", "Wojcik",     "Kowalczyk", "Kaminski",  "Lewandowski",
    "Zielinski", "Szymanski",  "Wozniak",    "Dabrowski",  "Kozlowski", "Jankowski", "Mazur",
    "Krawczyk",  "Piotrowski", "Grabowski",  "Nowakowski", "Pawlowski", "Michalski", "Novak",
    "Svoboda",   "Dvorak",     "Cerny",      "Prochazka",  "Kucera",    "Vesely",    "Horak",
    "Nagy",      "Kovacs",     "Toth",       "Szabo",      "Horvath",   "Varga",     "Kiss",
    "Molnar",    "Nemeth",     "Farkas",     "Balogh",     "Papp"};
constexpr const char* CENTRAL_MEN[] = {
    "Piotr", "Krzysztof", "Andrzej", "Tomasz",  "Pawel", "Michal", "Marcin", "Jakub",
    "Jan",   "Lukasz",    "Mateusz", "Bartosz", "Jiri",  "Petr",   "Josef",  "Martin",
    "Tomas", "Laszlo",    "Istvan",  "Zoltan",  "Gabor", "Peter",  "Attila", "Ferenc"};
constexpr const char* CENTRAL_WOMEN[] = {
    "Anna",   "Katarzyna", "Malgorzata", "Agnieszka", "Joanna", "Magdalena",
    "Monika", "Ewa",       "Jana",       "Eva",       "Hana",   "Lenka",
    "Zsuzsa", "Katalin",   "Judit",      "Eszter",    "Petra",  "Zofia"};

constexpr const char* WESTERN_SURNAMES[] = {
    "Mueller",     "Schmidt",      "Schneider",    "Fischer",        "Weber",
    "Meyer",       "Wagner",       "Becker",       "Schulz",         "Hoffmann",
    "Koch",        "Richter",      "Klein",        "Wolf",           "Neumann",
    "Schwarz",     "Braun",        "Zimmermann",   "Hartmann",       "Krueger",
    "Lange",       "Krause",       "Lehmann",      "Jansen",         "De Jong",
    "De Vries",    "Van den Berg", "Van der Berg", "Van Dijk",       "Bakker",
    "Visser",      "Smit",         "Meijer",       "De Boer",        "Mulder",
    "De Groot",    "Bos",          "Vos",          "Peters",         "Hendriks",
    "Van Leeuwen", "Dekker",       "Van der Meer", "Van der Linden", "Janssens",
    "Maes",        "Peeters",      "Wouters",      "Gruber",         "Huber",
    "Bauer",       "Steiner",      "Moser",        "Keller",         "Frei",
    "Brunner"};
constexpr const char* WESTERN_MEN[] = {
    "Thomas", "Michael", "Andreas", "Stefan",  "Christian", "Markus",  "Daniel",   "Jan",
    "Lukas",  "Felix",   "Jonas",   "Tobias",  "Sebastian", "Pieter",  "Johannes", "Willem",
    "Dirk",   "Bart",    "Sander",  "Maarten", "Wolfgang",  "Juergen", "Matthias", "Florian"};
constexpr const char* WESTERN_WOMEN[] = {
    "Anna",   "Julia", "Laura", "Sarah", "Lisa",  "Katharina", "Sandra", "Sabine",
    "Monika", "Anke",  "Femke", "Sanne", "Lotte", "Eva",       "Lena",   "Hannah"};
constexpr const char* WESTERN_ROOTS[] = {"Ber",   "Hol",  "Lin",   "Ros",  "Sch",
                                         "Wal",   "Eck",  "Fal",   "Gro",  "Hart",
                                         "Kirch", "Lind", "Stein", "Wild", "Brand"};
constexpr const char* WESTERN_ENDINGS[] = {"mann", "berg",  "er",    "stein", "feld",
                                           "hoff", "meier", "inger", "dorf"};

constexpr const char* NORDIC_SURNAMES[] = {
    "Hansen",    "Johansen",    "Olsen",       "Larsen",   "Andersen",  "Pedersen",
    "Nilsen",    "Kristiansen", "Jensen",      "Karlsen",  "Halvorsen", "Johansson",
    "Andersson", "Karlsson",    "Nilsson",     "Eriksson", "Larsson",   "Olsson",
    "Persson",   "Svensson",    "Gustafsson",  "Virtanen", "Korhonen",  "Nieminen",
    "Makinen",   "Jonsson",     "Gudmundsson", "Berg",     "Haugen",    "Lund"};
constexpr const char* NORDIC_MEN[] = {"Magnus", "Lars",   "Erik",    "Ole",      "Anders", "Johan",
                                      "Nils",   "Henrik", "Jon",     "Sven",     "Mikael", "Jari",
                                      "Mikko",  "Aryan",  "Fredrik", "Kristian", "Tor",    "Einar"};
constexpr const char* NORDIC_WOMEN[] = {"Ingrid", "Kari",   "Anne", "Maria", "Sara",  "Emma",
                                        "Nora",   "Linnea", "Elin", "Aino",  "Silje", "Sigrid"};
constexpr const char* NORDIC_ROOTS[] = {"Ber", "Dal", "Fjell", "Hag", "Lie", "Sol", "Strand",
                                        "Vik", "Aas", "Bjor",  "Ek",  "Hal", "Sand"};
constexpr const char* NORDIC_ENDINGS[] = {"sen", "son", "strom", "lund", "dahl", "vik", "berg"};

constexpr const char* ENGLISH_SURNAMES[] = {
    "Smith",       "Jones",   "Williams", "Taylor",   "Brown",    "Davies",  "Evans",    "Wilson",
    "Thomas",      "Johnson", "Roberts",  "Robinson", "Thompson", "Wright",  "Walker",   "White",
    "Edwards",     "Hughes",  "Green",    "Hall",     "Lewis",    "Harris",  "Clarke",   "Jackson",
    "Wood",        "Turner",  "Cooper",   "Hill",     "Ward",     "Morris",  "Moore",    "Clark",
    "King",        "Baker",   "Harrison", "Morgan",   "Allen",    "O'Brien", "O'Connor", "McDonald",
    "MacLeod",     "Miller",  "Davis",    "Anderson", "Campbell", "Stewart", "Murphy",   "Kelly",
    "Smith-Jones", "Fox",     "Young",    "Scott"};
constexpr const char* ENGLISH_MEN[] = {
    "John",   "David",  "Michael", "James",  "Robert",   "William",     "Richard", "Paul",
    "Mark",   "Andrew", "Peter",   "Daniel", "Matthew",  "Christopher", "Luke",    "Jack",
    "Oliver", "Harry",  "George",  "Samuel", "Nicholas", "Simon",       "Gavin",   "Ian"};
constexpr const char* ENGLISH_WOMEN[] = {
    "Sarah",     "Emma",  "Emily",     "Jessica", "Sophie", "Hannah", "Rachel",   "Jennifer",
    "Elizabeth", "Alice", "Charlotte", "Grace",   "Lucy",   "Megan",  "Katherine"};
constexpr const char* ENGLISH_ROOTS[] = {"Ash", "Brad",  "Craw", "Fair", "Green", "Hart", "Lang",
                                         "Mid", "North", "Red",  "Stan", "West",  "Whit", "Wor"};
constexpr const char* ENGLISH_ENDINGS[] = {"ton",   "ley", "ford", "wood",
                                           "field", "man", "well", "by"};

constexpr const char* LATIN_SURNAMES[] = {
    "Garcia",     "Rodriguez",    "Martinez", "Lopez",    "Gonzalez",   "Hernandez",
    "Perez",      "Sanchez",      "Ramirez",  "Torres",   "Flores",     "Rivera",
    "Gomez",      "Diaz",         "Cruz",     "Morales",  "Ortiz",      "Gutierrez",
    "Ramos",      "Ruiz",         "Alvarez",  "Castillo", "Jimenez",    "Moreno",
    "Romero",     "Herrera",      "Medina",   "Vargas",   "Silva",      "Santos",
    "Oliveira",   "Souza",        "Costa",    "Pereira",  "Ferreira",   "Almeida",
    "Carvalho",   "Lima",         "Gomes",    "Ribeiro",  "Martins",    "Rocha",
    "De la Cruz", "De la Fuente", "Del Rio",  "Da Silva", "Dos Santos", "De Souza",
    "De la Torre"};
constexpr const char* LATIN_MEN[] = {
    "Jose",  "Juan",    "Carlos", "Luis",   "Miguel",   "Javier",    "Antonio",     "Francisco",
    "Pedro", "Manuel",  "Jorge",  "Diego",  "Pablo",    "Alejandro", "Joao",        "Rafael",
    "Lucas", "Gabriel", "Mateo",  "Sergio", "Fernando", "Ricardo",   "Juan Carlos", "Jose Maria"};
constexpr const char* LATIN_WOMEN[] = {"Maria",  "Ana",      "Laura",    "Carmen",    "Lucia",
                                       "Isabel", "Sofia",    "Paula",    "Marta",     "Beatriz",
                                       "Camila", "Fernanda", "Gabriela", "Ana Maria", "Daniela"};
constexpr const char* LATIN_ROOTS[] = {"Alv",  "Ben", "Cab", "Ech",   "Fern", "Gal", "Iba", "Lar",
                                       "Mend", "Nav", "Ord", "Quint", "Sal",  "Vel", "Zam"};
constexpr const char* LATIN_ENDINGS[] = {"ez", "ero", "ado", "ino", "ales", "arro", "eda"};

constexpr const char* ROMANCE_SURNAMES[] = {
    "Martin",  "Bernard",  "Dubois",  "Robert",   "Richard", "Petit",    "Durand",   "Leroy",
    "Moreau",  "Simon",    "Laurent", "Lefebvre", "Michel",  "Fontaine", "Rossi",    "Russo",
    "Ferrari", "Esposito", "Bianchi", "Romano",   "Colombo", "Ricci",    "Marino",   "Greco",
    "Bruno",   "Gallo",    "Conti",   "De Luca",  "Mancini", "Giordano", "Rizzo",    "Lombardi",
    "Moretti", "Le Roux",  "Le Goff", "Dupont",   "Girard",  "Bonnet",   "Di Marco", "D'Angelo"};
constexpr const char* ROMANCE_MEN[] = {"Jean",        "Pierre",     "Nicolas", "Julien", "Antoine",
                                       "Maxime",      "Sebastien",  "Marco",   "Luca",   "Giuseppe",
                                       "Francesco",   "Alessandro", "Andrea",  "Matteo", "Lorenzo",
                                       "Jean-Pierre", "Jean-Luc",   "Paolo"};
constexpr const char* ROMANCE_WOMEN[] = {
    "Marie",  "Camille",   "Julie", "Sophie", "Chloe",        "Claire",      "Giulia",
    "Chiara", "Francesca", "Sara",  "Elisa",  "Marie-Claire", "Anne-Sophie", "Valentina"};
constexpr const char* ROMANCE_ROOTS[] = {"Bel",  "Cas", "Fer", "Mar", "Pel",  "Ross",
                                         "Sant", "Vit", "Ben", "Cap", "Gall", "Lom"};
constexpr const char* ROMANCE_ENDINGS[] = {"ini", "etti", "ello", "one", "ardi", "ier", "eau"};

constexpr const char* BALKAN_SURNAMES[] = {
    "Horvat",     "Kovacevic", "Petrovic", "Jovanovic", "Nikolic",      "Markovic", "Djordjevic",
    "Stojanovic", "Ilic",      "Pavlovic", "Popescu",   "Ionescu",      "Popa",     "Stan",
    "Dumitru",    "Georgiev",  "Dimitrov", "Todorov",   "Papadopoulos", "Georgiou", "Nikolaidis",
    "Babic",      "Kovac",     "Knezevic", "Radu",      "Constantin",   "Hoxha",    "Krasniqi"};
constexpr const char* BALKAN_MEN[] = {"Marko",  "Nikola", "Stefan", "Milan",  "Dragan",  "Ivan",
                                      "Andrei", "Mihai",  "Bogdan", "Georgi", "Dimitar", "Nikolaos",
                                      "Luka",   "Ante",   "Goran",  "Dusan"};
constexpr const char* BALKAN_WOMEN[] = {"Ana",    "Milica",    "Jelena",   "Ivana",
                                        "Marija", "Elena",     "Ioana",    "Andreea",
                                        "Maria",  "Desislava", "Katerina", "Mirjana"};
constexpr const char* BALKAN_ROOTS[] = {"Bab", "Dra", "Jov", "Mil",  "Rad", "Sim",
                                        "Vuk", "Zor", "Pop", "Stan", "Ghe", "Mar"};
constexpr const char* BALKAN_ENDINGS[] = {"ic", "ovic", "evic", "escu", "anu", "ov", "idis"};

constexpr const char* MIDEAST_SURNAMES[] = {
    "Al Mansouri", "Al-Hassan", "Al Sayed", "Ahmed",      "Mohamed",   "Hassan",   "Ali",
    "Ibrahim",     "Mahmoud",   "Abdullah", "Al Khalifa", "El Masri",  "Ben Ali",  "Haddad",
    "Khalil",      "Nasser",    "Saleh",    "Yousef",     "Mohammadi", "Hosseini", "Ahmadi",
    "Rezaei",      "Moradi",    "Karimi",   "Hashemi",    "Yilmaz",    "Kaya",     "Demir",
    "Sahin",       "Celik",     "Yildiz",   "Yildirim",   "Ozturk",    "Aydin",    "Ozdemir",
    "Arslan",      "Dogan",     "Kilic",    "Cohen",      "Levi",      "Mizrahi",  "Abu Bakr"};
constexpr const char* MIDEAST_MEN[] = {
    "Mohammad", "Ahmed",   "Ali",    "Omar",    "Hassan",  "Yusuf", "Khaled", "Amir",
    "Reza",     "Hossein", "Mehmet", "Mustafa", "Emre",    "Burak", "Can",    "Ibrahim",
    "Youssef",  "Tariq",   "Eli",    "Yosef",   "Abdulla", "Parham"};
constexpr const char* MIDEAST_WOMEN[] = {"Fatima", "Sara",   "Zahra", "Maryam", "Leila", "Aylin",
                                         "Elif",   "Zeynep", "Noa",   "Yasmin", "Nour",  "Shirin"};
constexpr const char* MIDEAST_ROOTS[] = {"Kar", "Sal", "Tah", "Naj", "Far",
                                         "Ham", "Rah", "Oz",  "Ay",  "Tek"};
constexpr const char* MIDEAST_ENDINGS[] = {"i", "ani", "oglu", "ci", "han", "zadeh", "pour"};

constexpr const char* SOUTHASIA_SURNAMES[] = {
    "Kumar",     "Singh",     "Sharma",   "Patel",    "Gupta",    "Reddy",   "Rao",   "Das",
    "Iyer",      "Nair",      "Menon",    "Krishnan", "Agarwal",  "Joshi",   "Mehta", "Chatterjee",
    "Banerjee",  "Mukherjee", "Ghosh",    "Pillai",   "Rahman",   "Hossain", "Islam", "Uddin",
    "Chowdhury", "Perera",    "Fernando", "Silva",    "Shrestha", "Khan"};
constexpr const char* SOUTHASIA_MEN[] = {
    "Rahul", "Arjun",    "Aditya", "Vishal", "Rohan", "Karthik", "Pranav", "Aravind",
    "Nihal", "Abhijeet", "Sanjay", "Raj",    "Md",    "Shahid",  "Vidit",  "Srinath"};
constexpr const char* SOUTHASIA_WOMEN[] = {"Priya",  "Divya",  "Ananya",   "Lakshmi",
                                           "Harika", "Tania",  "Vaishali", "Pooja",
                                           "Sneha",  "Nasrin", "Savitha",  "Bhakti"};
constexpr const char* SOUTHASIA_ROOTS[] = {"Ram", "San", "Kar", "Vis", "Sub",
                                           "Bal", "Kri", "Pra", "Mah", "Shan"};
constexpr const char* SOUTHASIA_ENDINGS[] = {"an", "esh", "ani", "wal", "appa", "amurthy", "endra"};

constexpr const char* EASTASIA_SURNAMES[] = {
    "Wang",     "Li",   "Zhang",    "Liu",      "Chen",     "Yang",   "Huang",     "Zhao",
    "Wu",       "Zhou", "Xu",       "Sun",      "Ma",       "Zhu",    "Hu",        "Guo",
    "He",       "Lin",  "Nguyen",   "Tran",     "Le",       "Pham",   "Hoang",     "Kim",
    "Lee",      "Park", "Choi",     "Jung",     "Sato",     "Suzuki", "Takahashi", "Tanaka",
    "Watanabe", "Ito",  "Yamamoto", "Nakamura", "Batbayar", "Tan",    "Lim",       "Ng"};
constexpr const char* EASTASIA_MEN[] = {
    "Wei",        "Hao",      "Jun",     "Yifan", "Xiang", "Ming",    "Lei",     "Jie",   "Chao",
    "Quang Liem", "Van Minh", "Duc Hoa", "Minho", "Jiho",  "Hiroshi", "Takeshi", "Kenji", "Yuki"};
constexpr const char* EASTASIA_WOMEN[] = {"Ying",   "Yue",     "Na",      "Jing",
                                          "Xue",    "Wenjun",  "Thi Mai", "Thu Hang",
                                          "Jiyeon", "Seoyeon", "Yuko",    "Akiko"};
// Roots here are mostly one or two consonants, so surname() builds short syllables: "Zh" with the
// empty joining piece and "ang" gives "Zhang".
constexpr const char* EASTASIA_ROOTS[] = {"Zh", "X", "Q", "Ch", "Sh", "Y", "L", "W"};
constexpr const char* EASTASIA_ENDINGS[] = {"ang", "ong", "ian", "ao", "uan", "eng"};

constexpr const char* AFRICA_SURNAMES[] = {
    "Okafor",  "Adeyemi", "Mensah",        "Boateng", "Mwangi",  "Otieno", "Kamau",
    "Banda",   "Phiri",   "Mutua",         "Ndlovu",  "Dlamini", "Nkosi",  "Mokoena",
    "Van Wyk", "Botha",   "Van der Merwe", "Okonkwo", "Eze",     "Bello",  "Diallo",
    "Traore",  "Keita",   "Toure",         "Mwale",   "Chanda",  "Moyo",   "Sibanda"};
constexpr const char* AFRICA_MEN[] = {"Oluwaseun", "Chukwuemeka", "Kwame",  "Kofi",   "Joseph",
                                      "Emmanuel",  "Moses",       "Tendai", "Thabo",  "Sipho",
                                      "Mamadou",   "Ibrahima",    "Daniel", "Samuel", "Peter"};
constexpr const char* AFRICA_WOMEN[] = {"Amina",    "Chioma", "Ngozi",   "Akosua",
                                        "Grace",    "Faith",  "Nomvula", "Thandiwe",
                                        "Aissatou", "Mary",   "Esther"};
constexpr const char* AFRICA_ROOTS[] = {"Ade", "Olu", "Nko", "Mwa", "Chi", "Ba", "Ko", "Ta"};
constexpr const char* AFRICA_ENDINGS[] = {"yemi", "nde", "si", "nga", "ru", "mbe", "la"};

// A cultural region: name pools and the federations its players belong to.
struct region {
  // Roots and endings build the made-up surnames; federations are picked uniformly, so a code
  // listed twice is picked twice as often.
  names surnames, men, women, roots, endings;
  names federations;
  // make_player sums these weights (106 parts over REGIONS) and walks the regions in order.
  uint32_t weight;    // share of the list, in parts
  // When set, make_name turns a woman's surname into its female form and may take the forename
  // from the Cyrillic pools.
  bool slavic;        // women's surnames take the female form (-ova, -ska ...)
  // When set, make_name adds a second surname to about 35% of names.
  bool two_surnames;  // often "Surname1 Surname2, Forename"
};

// Wraps a fixed array as a span, so each pool carries its own size.
#define POOL(x) names(x)

// Repeats weight the choice: RUS is 3 of the 19 entries, so about 16% of this region's players who
// keep a regional federation get it.
constexpr const char* SLAVIC_FEDS[] = {"RUS", "RUS", "RUS", "UKR", "UKR", "BLR", "KAZ",
                                       "UZB", "KGZ", "TJK", "MDA", "LAT", "LTU", "EST",
                                       "AZE", "ARM", "GEO", "TKM", "MGL"};
constexpr const char* CENTRAL_FEDS[] = {"POL", "POL", "POL", "CZE", "CZE",
                                        "SVK", "HUN", "HUN", "SLO", "AUT"};
constexpr const char* WESTERN_FEDS[] = {"GER", "GER", "GER", "GER", "NED", "NED",
                                        "BEL", "AUT", "SUI", "LUX", "LIE", "RSA"};
constexpr const char* NORDIC_FEDS[] = {"NOR", "SWE", "DEN", "FIN", "ISL", "FAI", "NOR", "SWE"};
constexpr const char* ENGLISH_FEDS[] = {"ENG", "ENG", "USA", "USA", "USA", "CAN", "AUS", "NZL",
                                        "SCO", "WLS", "IRL", "JCI", "GCI", "JAM", "GUY", "BAR"};
constexpr const char* LATIN_FEDS[] = {"ESP", "ESP", "ESP", "ARG", "ARG", "MEX", "COL", "BRA",
                                      "BRA", "POR", "CHI", "PER", "VEN", "CUB", "ECU", "URU",
                                      "PAR", "BOL", "DOM", "PUR", "CRC", "GUA", "HON", "ESA",
                                      "NCA", "PAN", "AND", "ANG", "MOZ"};
constexpr const char* ROMANCE_FEDS[] = {"FRA", "FRA", "FRA", "ITA", "ITA", "ITA", "BEL",
                                        "SUI", "MNC", "SMR", "LUX", "MLT", "HAI"};
constexpr const char* BALKAN_FEDS[] = {"SRB", "SRB", "CRO", "BIH", "MNE", "MKD", "ROU", "ROU",
                                       "BUL", "GRE", "GRE", "ALB", "KOS", "CYP", "SLO"};
constexpr const char* MIDEAST_FEDS[] = {"IRI", "IRI", "IRI", "TUR", "TUR", "TUR", "UAE",
                                        "EGY", "ALG", "MAR", "TUN", "JOR", "IRQ", "SYR",
                                        "LBA", "QAT", "KSA", "KUW", "BRN", "OMA", "YEM",
                                        "LIB", "PLE", "ISR", "AFG", "PAK", "SUD"};
constexpr const char* SOUTHASIA_FEDS[] = {"IND", "IND", "IND", "IND", "IND", "BAN",
                                          "SRI", "NEP", "PAK", "MDV", "BHU"};
constexpr const char* EASTASIA_FEDS[] = {"CHN", "CHN", "CHN", "VIE", "VIE", "KOR", "JPN",
                                         "MGL", "PHI", "INA", "MAS", "SIN", "THA", "HKG",
                                         "TPE", "MAC", "MYA", "CAM", "LAO", "BRU"};
constexpr const char* AFRICA_FEDS[] = {"NGR", "NGR", "RSA", "KEN", "GHA", "UGA", "ZAM",
                                       "ZIM", "BOT", "NAM", "MAW", "ETH", "CMR", "SEN",
                                       "MLI", "CIV", "RWA", "TAN", "SLE", "LBR", "GAM"};

// Order matters: make_player walks this array subtracting weights, so changing the order or a
// weight changes every generated file for a given seed.
const region REGIONS[] = {
    {POOL(SLAVIC_SURNAMES), POOL(SLAVIC_MEN), POOL(SLAVIC_WOMEN), POOL(SLAVIC_ROOTS),
     POOL(SLAVIC_ENDINGS), POOL(SLAVIC_FEDS), 20, true, false},
    {POOL(CENTRAL_SURNAMES), POOL(CENTRAL_MEN), POOL(CENTRAL_WOMEN), POOL(SLAVIC_ROOTS),
     POOL(BALKAN_ENDINGS), POOL(CENTRAL_FEDS), 9, true, false},
    {POOL(WESTERN_SURNAMES), POOL(WESTERN_MEN), POOL(WESTERN_WOMEN), POOL(WESTERN_ROOTS),
     POOL(WESTERN_ENDINGS), POOL(WESTERN_FEDS), 12, false, false},
    {POOL(NORDIC_SURNAMES), POOL(NORDIC_MEN), POOL(NORDIC_WOMEN), POOL(NORDIC_ROOTS),
     POOL(NORDIC_ENDINGS), POOL(NORDIC_FEDS), 4, false, false},
    {POOL(ENGLISH_SURNAMES), POOL(ENGLISH_MEN), POOL(ENGLISH_WOMEN), POOL(ENGLISH_ROOTS),
     POOL(ENGLISH_ENDINGS), POOL(ENGLISH_FEDS), 8, false, false},
    {POOL(LATIN_SURNAMES), POOL(LATIN_MEN), POOL(LATIN_WOMEN), POOL(LATIN_ROOTS),
     POOL(LATIN_ENDINGS), POOL(LATIN_FEDS), 12, false, true},
    {POOL(ROMANCE_SURNAMES), POOL(ROMANCE_MEN), POOL(ROMANCE_WOMEN), POOL(ROMANCE_ROOTS),
     POOL(ROMANCE_ENDINGS), POOL(ROMANCE_FEDS), 9, false, false},
    {POOL(BALKAN_SURNAMES), POOL(BALKAN_MEN), POOL(BALKAN_WOMEN), POOL(BALKAN_ROOTS),
     POOL(BALKAN_ENDINGS), POOL(BALKAN_FEDS), 6, false, false},
    {POOL(MIDEAST_SURNAMES), POOL(MIDEAST_MEN), POOL(MIDEAST_WOMEN), POOL(MIDEAST_ROOTS),
     POOL(MIDEAST_ENDINGS), POOL(MIDEAST_FEDS), 8, false, false},
    {POOL(SOUTHASIA_SURNAMES), POOL(SOUTHASIA_MEN), POOL(SOUTHASIA_WOMEN), POOL(SOUTHASIA_ROOTS),
     POOL(SOUTHASIA_ENDINGS), POOL(SOUTHASIA_FEDS), 8, false, false},
    {POOL(EASTASIA_SURNAMES), POOL(EASTASIA_MEN), POOL(EASTASIA_WOMEN), POOL(EASTASIA_ROOTS),
     POOL(EASTASIA_ENDINGS), POOL(EASTASIA_FEDS), 6, false, false},
    {POOL(AFRICA_SURNAMES), POOL(AFRICA_MEN), POOL(AFRICA_WOMEN), POOL(AFRICA_ROOTS),
     POOL(AFRICA_ENDINGS), POOL(AFRICA_FEDS), 4, false, false},
};

// Every federation code of the plug-in's table (former states and bodies
// included, each once), so that a list of some thousand players names all
// of them; a few players get one of these instead of their region's.
constexpr const char* ALL_FEDERATIONS[] = {
    "AFG", "ALB", "ALG", "AND", "ANG", "ANT", "ARG", "ARM", "ARU", "ASE", "AUS", "AUT", "AZE",
    "BAH", "BRN", "BAN", "BAR", "BLR", "BEL", "BIZ", "BLZ", "BER", "BHU", "BOL", "BIH", "BOT",
    "BRA", "IVB", "BRU", "BUL", "BUR", "BDI", "CAM", "CMR", "CAN", "CAF", "CHI", "CHN", "TPE",
    "COL", "COM", "CGO", "CRC", "CRO", "CUB", "CYP", "CZE", "CSR", "DEN", "DJI", "DOM", "GDR",
    "ECU", "EGY", "ESA", "ENG", "ERI", "EST", "ETH", "FAI", "FIJ", "FIN", "MKD", "FRA", "GAB",
    "GAM", "GEO", "GER", "GHA", "GBR", "GRE", "GUM", "GUA", "GCI", "GBG", "GUY", "HAI", "HON",
    "HKG", "HUN", "ISL", "IND", "INA", "IRI", "IRQ", "IRL", "ISR", "ITA", "CIV", "JAM", "JPN",
    "JCI", "JOR", "KAZ", "KEN", "KOS", "KUW", "KGZ", "LAO", "LAT", "LIB", "LES", "LBR", "LBA",
    "LIE", "LTU", "LUX", "MAC", "MAD", "MAW", "MAS", "MDV", "MLI", "MLT", "MAU", "MTN", "MRI",
    "MEX", "MDA", "MNE", "MNC", "MGL", "MAR", "MOZ", "MYA", "NAM", "NRU", "NEP", "NED", "AHO",
    "NZL", "NCA", "NGR", "NRD", "NOR", "OMA", "PAK", "PLW", "PLE", "PAN", "PNG", "PAR", "PER",
    "PHI", "POL", "POR", "PUR", "QAT", "ROM", "ROU", "RWA", "RUS", "SAA", "SMR", "STP", "KSA",
    "SCO", "SEN", "SRB", "SEY", "SLE", "SIN", "SVK", "SLO", "SOL", "SOM", "RSA", "KOR", "SSD",
    "URS", "ESP", "SRI", "SUD", "SUR", "SWZ", "SWE", "SUI", "SYR", "TJK", "TAN", "THA", "TLS",
    "TOG", "TTO", "TUN", "TUR", "TKM", "ISV", "UGA", "UKR", "UAE", "USA", "URU", "UZB", "VEN",
    "VIE", "VIR", "WLS", "YEM", "YUG", "ZAI", "ZAM", "ZIM", "IBC", "ICS", "IPC", "FID"};
// Codes of today's list that the plug-in's table lacks.
constexpr const char* NEWER_FEDERATIONS[] = {"CAY", "LCA", "DMA", "TCA", "KIR"};

// Forenames written in Cyrillic (Windows-1251): Ivan, Pyotr, Alexey, Olga,
// Natalya, Sergey, Irina. Real lists carry such bytes only rarely.
constexpr const char* CYRILLIC_MEN[] = {"\xC8\xE2\xE0\xED", "\xCF\xB8\xF2\xF0",
                                        "\xC0\xEB\xE5\xEA\xF1\xE5\xE9", "\xD1\xE5\xF0\xE3\xE5\xE9"};
constexpr const char* CYRILLIC_WOMEN[] = {"\xCE\xEB\xFC\xE3\xE0", "\xCD\xE0\xF2\xE0\xEB\xFC\xFF",
                                          "\xC8\xF0\xE8\xED\xE0"};
// Lower-case particles: such name fields are not taken as players.
constexpr const char* LOWER_NAMES[] = {"de la Fuente, Pedro", "van Dijk, Jan",  "al Said, Omar",
                                       "von Berg, Karl",      "da Costa, Joao", "le Quang, Minh"};

// A byte-wise suffix test; false when tail is longer than s.
bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The female form of a Slavic surname.
std::string female_surname(std::string s) {
  // "sky" is tested before the shorter suffixes: "Korovsky" gives "Korovskaya".
  if (ends_with(s, "sky")) return s.substr(0, s.size() - 3) + "skaya";
  // Only the final "i" changes: "Kowalski" gives "Kowalska".
  if (ends_with(s, "ski")) return s.substr(0, s.size() - 1) + "a";
  if (ends_with(s, "cki")) return s.substr(0, s.size() - 1) + "a";
  // "Ivanov" gives "Ivanova" and "Nikitin" gives "Nikitina".
  if (ends_with(s, "ov") || ends_with(s, "ev") || ends_with(s, "in")) return s + "a";
  // "Dvorak" gives "Dvorakova"; a surname with any other ending is returned as it is.
  if (ends_with(s, "ak") || ends_with(s, "ek") || ends_with(s, "ny")) return s + "ova";
  return s;
}

// The number of draws depends on the branch taken, so changing either branch shifts every later
// draw.
std::string surname(rng& r, const region& reg) {
  // Two in three players carry one of the region's common surnames; the rest
  // a rarer made-up one, which gives the long tail of a real list.
  if (r.below(3) != 0) return reg.surnames[r.skewed(static_cast<uint32_t>(reg.surnames.size()))];
  // A made-up surname is root, joining piece and ending: "Ber" + "el" + "mann" gives "Berelmann".
  std::string s = r.pick(reg.roots);
  static constexpr const char* VOWELS[] = {"a", "e", "i", "o", "u", "", "an", "el", "or"};
  // below(9) covers all nine entries of VOWELS, including the empty one that joins root and ending
  // directly.
  s += VOWELS[r.below(9)];
  s += r.pick(reg.endings);
  return s;
}

std::string make_name(rng& r, const region& reg, bool woman) {
  // Four names in a thousand are a bare surname with no comma or forename; such a name never takes
  // the female form.
  if (r.chance(4)) return surname(r, reg);  // a one-word name
  std::string sur = surname(r, reg);
  // The female form applies to the first surname only, before any second or hyphenated one is
  // added.
  if (woman && reg.slavic) sur = female_surname(sur);
  // A second surname equal to the first is dropped rather than doubled.
  if (reg.two_surnames && r.chance(350)) {
    std::string second = surname(r, reg);
    if (second != sur) sur += " " + second;
  } else if (r.chance(25)) {
    const region& other = REGIONS[r.below(std::size(REGIONS))];
    sur += "-" + surname(r, other);
  }
  if (r.chance(2) && reg.surnames.data() == ENGLISH_SURNAMES) sur = "O\x92" + sur;
  // Name fields read "Surname, Forename"; 12% of names get a second forename from the same pool,
  // which may repeat the first.
  std::string name = sur + ", ";
  names fore = woman ? reg.women : reg.men;
  if (reg.slavic && r.chance(2)) fore = woman ? names(CYRILLIC_WOMEN) : names(CYRILLIC_MEN);
  name += r.pick(fore);
  if (r.chance(120)) {
    name += " ";
    name += r.pick(fore);
  }
  return name;
}

// column is 1-based; text longer than width is cut, and shorter text leaves the spaces after it.
// The caller keeps column - 1 + width inside the line.
void put_text(char* line, int column, int width, std::string_view text) {
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(width));
  std::memcpy(line + column - 1, text.data(), n);
}

// Zero and negative values leave the field blank. Digits are written left-aligned, and a value
// with more digits than width keeps only its leading ones: 2485 at column 114, width 4, fills
// columns 114 to 117.
void put_number(char* line, int column, int width, int64_t value) {
  if (value <= 0) return;
  // 24 bytes hold the 19 digits of the largest int64_t.
  char digits[24];
  int n = 0;
  for (int64_t v = value; v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  for (int i = 0; i < n && i < width; ++i) line[column - 1 + i] = digits[n - 1 - i];
}

// Titles by rating: open titles for everyone, women's titles for women.
void give_titles(rng& r, genlist_player& p, bool woman) {
  // Rapid and blitz count for less: standard 2350, rapid 2500 and blitz 2480 give best = max(2350,
  // 2400, 2330) = 2400.
  int best = std::max({p.standard, p.rapid - 100, p.blitz - 150});
  // A player with no rating has best 0; 3 in a thousand of them still get titles as if rated 2000
  // to 2399.
  if (best <= 0 && r.chance(3))
    best = 2000 + static_cast<int>(r.below(400));  // inactive, long unrated
  std::string open, women;
  // One draw d in 0..99 picks the open title within the rating band: with best 2450, d = 40 gives
  // IM.
  uint32_t d = r.below(100);
  if (best >= 2500)
    open = d < 75 ? "GM" : d < 97 ? "IM" : "FM";
  else if (best >= 2400)
    open = d < 12 ? "GM" : d < 55 ? "IM" : d < 85 ? "FM" : "";
  else if (best >= 2300)
    open = d < 15 ? "IM" : d < 55 ? "FM" : d < 65 ? "CM" : "";
  else if (best >= 2200)
    open = d < 25 ? "FM" : d < 50 ? "CM" : "";
  else if (best >= 2100)
    open = d < 12 ? "CM" : "";
  if (woman) {
    // Women draw a second, independent number for the women's title.
    uint32_t e = r.below(100);
    if (best >= 2300)
      women = e < 70 ? "WGM" : "WIM";
    else if (best >= 2200)
      women = e < 25 ? "WGM" : e < 70 ? "WIM" : "WFM";
    else if (best >= 2100)
      women = e < 20 ? "WIM" : e < 65 ? "WFM" : "WCM";
    else if (best >= 2000)
      women = e < 30 ? "WFM" : e < 55 ? "WCM" : "";
    else if (best >= 1900)
      women = e < 10 ? "WCM" : "";
  }
  // The title column holds the higher of the two; an open title below GM/IM
  // ranks after WGM.
  if (!open.empty() && (open == "GM" || open == "IM" || women.empty() || women == "WCM" ||
                        (open == "FM" && women != "WGM" && women != "WIM"))) {
    // Open "FM" with "WFM" keeps FM, open "FM" with "WGM" gives WGM, and open "CM" with "WFM"
    // gives WFM; the women's title still gets its own column below.
    p.title = open;
  } else {
    p.title = women;
  }
  p.women_title = women;
  // Eight players in a thousand get other titles; the chained chance calls split them about half
  // "IA,FT", a quarter "FA" and a quarter "NI".
  if (r.chance(8)) p.other_titles = r.chance(500) ? "IA,FT" : r.chance(500) ? "FA" : "NI";
  // Only a player left without a title can get a FOA title.
  if (p.title.empty() && r.chance(3)) p.foa = r.chance(500) ? "AIM" : "ACM";
}

// The result always lies in 1001..2850, whatever the mean and spread.
int rating(rng& r, int mean, int spread) {
  int v = mean + static_cast<int>(r.normal() * spread);
  return std::clamp(v, 1001, 2850);
}

// Draws come in a fixed order; a federation passed in only overrides the drawn code, so the draws
// after it stay the same.
genlist_player make_player(rng& r, int64_t fide_id, const char* federation = nullptr) {
  genlist_player p;
  p.fide_id = fide_id;
  uint32_t total = 0;
  for (const region& reg : REGIONS) total += reg.weight;
  // Weighted region choice over the 106 parts: w = 30 passes the first region (20) and the second
  // (9), leaving 1, which falls in the third.
  uint32_t w = r.below(total);
  const region* reg = &REGIONS[0];
  for (const region& g : REGIONS) {
    if (w < g.weight) {
      reg = &g;
      break;
    }
    w -= g.weight;
  }
  uint32_t s = r.below(1000);
  bool woman = s < 120;
  // 12% women, 87% men and 1% with a blank sex column; the blank ones get men's names.
  p.sex = s < 120 ? 'F' : s < 990 ? 'M' : ' ';
  p.name = make_name(r, *reg, woman);

  // f is drawn even when a federation is passed in, so the draws that follow do not depend on it.
  uint32_t f = r.below(1000);
  // 4% of players get any code of ALL_FEDERATIONS, 2.2% one of NEWER_FEDERATIONS and the rest
  // their region's.
  if (federation)
    p.federation = federation;
  else if (f < 40)
    p.federation = r.pick(ALL_FEDERATIONS);
  else if (f < 62)
    p.federation = r.pick(NEWER_FEDERATIONS);
  else
    p.federation = r.pick(reg->federations);

  // 40% are inactive: no standard games and an inactive mark in the flag column.
  bool inactive = r.chance(400);
  // Club players, and a few strong ones, who carry most of the titles.
  int strength = r.chance(20) ? 2250 + static_cast<int>(r.normal() * 170)
                              : 1650 + static_cast<int>(r.normal() * 260);
  // 38% get a standard rating and 30% each a rapid and a blitz rating, all drawn around the same
  // strength with a wider spread for the faster ones.
  if (r.chance(380)) {
    p.standard = rating(r, strength, 60);
    // A few old entries carry a rating below 1000.
    if (r.chance(2)) p.standard = 700 + static_cast<int>(r.below(299));
    p.standard_games = inactive ? 0 : static_cast<int>(r.below(30));
    // K is 10 from 2400 up; below that it is 40 for 30% of players and 20 for the rest.
    p.standard_k = p.standard >= 2400 ? 10 : r.chance(300) ? 40 : 20;
  }
  if (r.chance(300)) {
    p.rapid = rating(r, strength, 120);
    p.rapid_games = static_cast<int>(r.below(40));
    p.rapid_k = 20;
  }
  if (r.chance(300)) {
    p.blitz = rating(r, strength, 140);
    p.blitz_games = static_cast<int>(r.below(60));
    p.blitz_k = 20;
  }
  give_titles(r, p, woman);
  // 98% get a birth year; the rest keep the struct's default.
  if (!r.chance(20)) {
    // Younger players dominate today's list.
    uint32_t a = r.below(80), b = r.below(80);
    // The smaller of two draws in 0..79 favours recent years; birth years run from 1939 to 2018.
    p.birth_year = 2018 - static_cast<int>(std::min(a, b));
  }
  // "wi" for inactive women, "w" for active women, "i" for inactive men; active men keep the
  // default.
  if (woman)
    p.flag = inactive ? "wi" : "w";
  else if (inactive)
    p.flag = "i";
  return p;
}

// A line that an import must skip.
std::string skipped_line(rng& r, int64_t fide_id) {
  // The player is drawn in full before it is spoiled, so the defect sits in an otherwise realistic
  // line.
  genlist_player p = make_player(r, fide_id);
  // Each of the six defects is equally likely.
  switch (r.below(6)) {
    case 0:
      p.name.clear();  // blank name field
      return format_list_line(p);
    case 1:
      p.name = LOWER_NAMES[r.below(std::size(LOWER_NAMES))];
      return format_list_line(p);
    case 2:
      p.name = "1" + p.name;  // a name field starting with a digit
      return format_list_line(p);
    case 3:
      return "";  // an empty line
    case 4:
      // Nine characters stop inside the identifier column, which runs to column 15.
      return format_list_line(p).substr(0, 9);  // cut after the identifier
    default:
      // Fifteen characters end just before the name column, which starts at column 16.
      return format_list_line(p).substr(0, 15);  // nothing of the name column
  }
}

}  // namespace

std::string format_list_line(const genlist_player& p) {
  // The line starts as spaces, so any field left unwritten stays blank; the columns below are
  // 1-based.
  std::string line(GENLIST_LINE_WIDTH, ' ');
  char* l = line.data();
  put_number(l, 1, 15, p.fide_id);
  put_text(l, 16, 61, p.name);
  put_text(l, 77, 3, p.federation);
  // Index 80 is column 81, the single byte of the sex column.
  l[80] = p.sex;
  put_text(l, 85, 3, p.title);
  put_text(l, 90, 3, p.women_title);
  put_text(l, 95, 15, p.other_titles);
  put_text(l, 110, 3, p.foa);
  put_number(l, 114, 4, p.standard);
  put_number(l, 120, 3, p.standard_games);
  put_number(l, 124, 2, p.standard_k);
  put_number(l, 127, 4, p.rapid);
  put_number(l, 133, 3, p.rapid_games);
  put_number(l, 137, 2, p.rapid_k);
  put_number(l, 140, 4, p.blitz);
  put_number(l, 146, 3, p.blitz_games);
  put_number(l, 150, 2, p.blitz_k);
  put_number(l, 153, 4, p.birth_year);
  put_text(l, 159, 4, p.flag);
  return line;
}

// The seed mixing and the order of draws must match generate_players; a draw added here must be
// added there too.
genlist_summary generate_rating_list(std::ostream& out, const genlist_options& options) {
  genlist_summary sum;
  rng r{options.seed * 0x2545F4914F6CDD1Dull + 0x1234567ull};
  const std::string_view eol = options.crlf ? "\r\n" : "\n";
  std::string chunk;
  chunk.reserve(1 << 20);
  // Lines are gathered in a string and written out once it nears 1 MiB; sum.bytes counts what is
  // written, line ends included.
  auto emit = [&](std::string_view line) {
    chunk += line;
    chunk += eol;
    // The buffer is flushed once it comes within 400 bytes of 1 MiB, which keeps it near the
    // reserved size.
    if (chunk.size() >= (1 << 20) - 400) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      sum.bytes += static_cast<int64_t>(chunk.size());
      chunk.clear();
    }
  };
  // The header adds to bytes but not to players or skipped_lines.
  emit(GENLIST_HEADER);
  // The first identifier lies in 1000..9999 and every later one is larger, so identifiers rise
  // strictly through the file, skipped lines included.
  int64_t id = 1000 + r.below(9000);
  for (int32_t i = 0; i < options.players; ++i) {
    // Zero or more skipped lines come before each player, each followed by another with a 0.4%
    // chance; each takes its own identifier.
    while (r.chance(4)) {
      id += 1 + r.below(20);
      emit(skipped_line(r, id));
      ++sum.skipped_lines;
    }
    // 70% of gaps are 1 to 20, the rest 1 to 1000.
    id += r.chance(700) ? 1 + r.below(20) : 1 + r.below(1000);
    // Every tenth player walks through the whole table, so that a list of
    // a few thousand players names every federation.
    const char* fed =
        i % 10 == 5 ? ALL_FEDERATIONS[(i / 10) % std::size(ALL_FEDERATIONS)] : nullptr;
    // For i = 5, 15, 25 ... fed walks entries 0, 1, 2 ... of ALL_FEDERATIONS and wraps at its end;
    // other players get nullptr and make_player chooses.
    genlist_player p = make_player(r, id, fed);
    // rated counts standard ratings only.
    if (p.standard > 0) ++sum.rated;
    emit(format_list_line(p));
    ++sum.players;
  }
  // The last partial chunk is written after the loop; with players at 0 it holds just the header.
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  sum.bytes += static_cast<int64_t>(chunk.size());
  return sum;
}

// Gives the players of generate_rating_list without writing a file.
void generate_players(const genlist_options& options,
                      const std::function<bool(const genlist_player&)>& on_player) {
  // The same draws as generate_rating_list, so the players are the same.
  rng r{options.seed * 0x2545F4914F6CDD1Dull + 0x1234567ull};
  int64_t id = 1000 + r.below(9000);
  for (int32_t i = 0; i < options.players; ++i) {
    while (r.chance(4)) {
      id += 1 + r.below(20);
      // Skipped lines are built and thrown away only to use up the same draws.
      skipped_line(r, id);
    }
    id += r.chance(700) ? 1 + r.below(20) : 1 + r.below(1000);
    const char* fed =
        i % 10 == 5 ? ALL_FEDERATIONS[(i / 10) % std::size(ALL_FEDERATIONS)] : nullptr;
    // on_player returning false stops the walk early; the rng is local, so nothing else needs
    // undoing.
    if (!on_player(make_player(r, id, fed))) return;
  }
}
